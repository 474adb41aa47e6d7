// The interval synchronisation's pacing against the published limits, measured end to end by
// bench/sync_range_bench.mjs (fake_wb --limits and the real binary at one QUILLON_TIME_SCALE, a
// range of days ending yesterday). This program takes the fake's request log and the run's wall
// time and prints the wall time W, the imposed time P, W ÷ P and the number of 429 answers.
//
// P is what the limits and the run's own fixed pauses impose with zero latency: the foreground
// requests replayed in their order, each at the earliest moment both its endpoint's bucket (the
// same table the clients pace by) and the pause before it allow; the background finance requests
// the same way with 60 s between chunks; P is the longer of the two. The orders geography closes
// the foreground on its own bucket, beside the finance report's: it waits for the download's first
// lines, which the replay has at 0, and for nothing else the download waits for. W ÷ P near 1
// shows that the pacing waits no longer than the limits require.
//
//   sync_range_bench <requests.json> <wall seconds, real> <time scale>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/text/path_pattern.h"
#include "market/wb/published_limits.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/fakes/fake_wb/request_match.h"

namespace {

using namespace quillon;
using Seconds = std::chrono::duration<double>;

// The replay of one sequence of requests: buckets by endpoint, the moment of the last request.
class Replay {
 public:
  explicit Replay(std::vector<market::EndpointLimit> table) : table_(std::move(table)) {}

  // Places the request no earlier than `pause` after the previous one and when its bucket allows.
  void place(const fakes::RequestKey& key, Seconds pause) {
    Seconds at = last_ + pause;
    if (const market::EndpointLimit* limit = find(key)) {
      Seconds& next = next_[limit];
      const Seconds interval = limit->interval;
      at = std::max(at, next - interval * (limit->burst - 1));
      next = std::max(next, at) + interval;
    }
    last_ = at;
  }

  Seconds total() const { return last_; }

 private:
  const market::EndpointLimit* find(const fakes::RequestKey& key) const {
    for (const auto& limit : table_) {
      if (limit.scope == key.role && market::method_name(limit.method) == key.method &&
          text::path_matches(limit.path, key.path)) {
        return &limit;
      }
    }
    return nullptr;
  }

  std::vector<market::EndpointLimit> table_;
  std::map<const market::EndpointLimit*, Seconds> next_;
  Seconds last_{0};
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The query value of `name` in a raw query, "" when absent.
std::string query_value(std::string_view query, std::string_view name) {
  const std::string wanted = std::string{name} + "=";
  for (std::size_t start = 0; start <= query.size();) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string_view pair = query.substr(start, end - start);
    if (pair.starts_with(wanted)) return std::string{pair.substr(wanted.size())};
    start = end + 1;
  }
  return {};
}

// The fixed pauses the run takes before a foreground request, read from the requests before it.
class ForegroundPauses {
 public:
  Seconds before(const fakes::RecordedRequest& request, const fakes::RequestKey& key) {
    using std::chrono::seconds;
    const std::string_view path = key.path;
    if (contains(path, "/tasks/") && path.ends_with("/status")) return seconds{5};
    if (path == "/api/v1/paid_storage") return std::exchange(storage_seen_, true) ? seconds{5} : seconds{0};
    if (path == "/api/v1/acceptance_report") return std::exchange(acceptance_seen_, true) ? seconds{5} : seconds{0};
    if (path == "/adv/v1/upd") return std::exchange(spend_seen_, true) ? seconds{2} : seconds{0};
    if (path == "/adv/v3/fullstats") {
      const std::string chunk = query_value(key.query, "beginDate");
      const bool new_chunk = fullstats_ > 0 && chunk != fullstats_chunk_;
      fullstats_chunk_ = chunk;
      ++fullstats_;
      if (new_chunk) return seconds{5};
      return fullstats_ % 4 == 0 ? seconds{20} : seconds{0};
    }
    if (contains(path, "/sales-funnel/products")) {
      // A new day: the previous day's half-second pause.
      return std::exchange(days_seen_, days_seen_ + 1) > 0 ? Seconds{0.5} : Seconds{0};
    }
    if (contains(path, "/stocks-report/products/products") && !contains(request.body, "\"offset\":0")) return seconds{1};
    return Seconds{0};
  }

 private:
  bool storage_seen_ = false;
  bool acceptance_seen_ = false;
  bool spend_seen_ = false;
  int fullstats_ = 0;
  std::string fullstats_chunk_;
  int days_seen_ = 0;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: sync_range_bench <requests.json> <wall seconds> <time scale>");
  std::ifstream file{argv[1], std::ios::binary};
  std::stringstream text;
  text << file.rdbuf();
  auto requests = json::read<std::vector<fakes::RecordedRequest>>(text.str(), json::Use::stored_data);
  if (!requests) return fail(std::string{"requests: "} + requests.error().text());
  const double wall_real = std::strtod(argv[2], nullptr);
  const double scale = std::strtod(argv[3], nullptr);
  if (!(wall_real > 0) || !(scale > 0)) return fail("the wall time and the scale must be positive");

  Replay foreground{market::all_published_limits()};
  Replay background{market::all_published_limits()};
  ForegroundPauses pauses;
  bool first_finance = true;
  std::size_t refused = 0;
  for (const auto& request : *requests) {
    if (request.status == 429) {
      ++refused;
      continue;  // a refused request took nothing from its bucket
    }
    const fakes::RequestKey key = fakes::request_key(request.method, request.target);
    if (key.role == "finance") {
      background.place(key, std::exchange(first_finance, false) ? Seconds{0} : Seconds{60});
    } else {
      foreground.place(key, pauses.before(request, key));
    }
  }
  const double imposed = std::max(foreground.total(), background.total()).count();
  const double wall = wall_real / scale;
  fmt::print("requests: {}, answered 429: {}\n", requests->size(), refused);
  fmt::print("wall time W: {:.1f} s (scaled back from {:.3f} s at scale {})\n", wall, wall_real, scale);
  fmt::print("imposed time P: {:.1f} s (foreground {:.1f} s, finance {:.1f} s)\n", imposed, foreground.total().count(),
             background.total().count());
  fmt::print("W / P: {:.3f}\n", imposed > 0 ? wall / imposed : 0.0);
  return refused == 0 ? 0 : 1;
}
