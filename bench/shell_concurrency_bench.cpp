// A burst of calls while pages are open: three event streams held open, then 100 calls posted at
// once, each on a connection of its own as a page's fetches are, with the process held to one and
// to two cores. Reports the slowest answer of the burst beside the slowest of the same 100 calls
// posted one after another (the baseline), and their ratio. The cores are taken from those the
// process was started on (`taskset`), so that a run beside other work can be kept off it.

#include "bench/support/serving_shell.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillon::bench {
namespace {

constexpr int kCalls = 100;
constexpr int kStreams = 3;

bool answer_at_once(webview::Call call) { return call.reply.success(R"({"ok":true})"); }

// Holds the process to the first `cores` of the cores it was started on (all of them when it was
// given fewer) while it lives; threads started meanwhile keep it.
class PinnedToCores {
 public:
  explicit PinnedToCores(int cores) {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int core = 0; core < CPU_SETSIZE && count_ < cores; ++core) {
      if (!CPU_ISSET(core, &before_)) continue;
      CPU_SET(core, &pinned);
      ++count_;
    }
    sched_setaffinity(0, sizeof pinned, &pinned);
  }
  ~PinnedToCores() { sched_setaffinity(0, sizeof before_, &before_); }

  int count() const { return count_; }

 private:
  cpu_set_t before_;
  int count_ = 0;
};

// A page's event stream, read on a thread of its own until the shell ends it.
class OpenStream {
 public:
  OpenStream(const ServingShell& shell, int page) : client_("127.0.0.1", shell.port()) {
    reading_ = std::thread([this, headers = shell.cookie(), page] {
      client_.Get(("/events?page=bench-" + std::to_string(page)).c_str(), headers,
                  [this](const char*, size_t) { return !closing_; });
    });
  }
  ~OpenStream() {
    closing_ = true;
    reading_.join();
  }

 private:
  httplib::Client client_;
  std::atomic<bool> closing_{false};
  std::thread reading_;
};

// The seconds one call takes from its connection to its answer; none when it got no answer.
std::optional<double> one_call(const ServingShell& shell) {
  const auto start = std::chrono::steady_clock::now();
  httplib::Client client("127.0.0.1", shell.port());
  client.set_read_timeout(std::chrono::minutes(1));
  auto answer = client.Post("/ipc/get_status", shell.cookie(), "{}", "application/json");
  if (!answer || answer->status != 200) return std::nullopt;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Slowest {
  double seconds = 0;
  int unanswered = 0;

  void add(std::optional<double> call) {
    if (call) {
      seconds = std::max(seconds, *call);
    } else {
      ++unanswered;
    }
  }
};

void burst(const ServingShell& shell, Slowest& slowest) {
  std::vector<std::optional<double>> calls(kCalls);
  std::vector<std::thread> callers;
  for (int i = 0; i < kCalls; ++i) callers.emplace_back([&, i] { calls[i] = one_call(shell); });
  for (auto& caller : callers) caller.join();
  for (const auto& call : calls) slowest.add(call);
}

void one_after_another(const ServingShell& shell, Slowest& slowest) {
  for (int i = 0; i < kCalls; ++i) slowest.add(one_call(shell));
}

void BM_BurstOfCallsBesideOpenStreams(benchmark::State& state) {
  PinnedToCores pinned(static_cast<int>(state.range(0)));
  auto shell = std::make_unique<ServingShell>(answer_at_once);
  std::vector<std::unique_ptr<OpenStream>> streams;
  for (int page = 0; page < kStreams; ++page) streams.push_back(std::make_unique<OpenStream>(*shell, page));
  Slowest slowest;
  Slowest baseline;
  for (auto _ : state) {
    burst(*shell, slowest);
    one_after_another(*shell, baseline);
  }
  state.counters["slowest_ms"] = slowest.seconds * 1e3;
  state.counters["unanswered"] = slowest.unanswered;
  state.counters["baseline_slowest_ms"] = baseline.seconds * 1e3;
  state.counters["baseline_unanswered"] = baseline.unanswered;
  state.counters["ratio"] = slowest.seconds / baseline.seconds;
  state.counters["cores_pinned"] = pinned.count();
  // The shell ends the streams as it stops; only then can their readers be joined.
  shell.reset();
  streams.clear();
}
BENCHMARK(BM_BurstOfCallsBesideOpenStreams)->ArgName("cores")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace quillon::bench

BENCHMARK_MAIN();
