// What bursts of dashboard reads leave in the process: the shell as the application serves it, the
// real command dispatcher and a year of a seller with 1,000 products (bench/support/
// seller_year_metrics.sql, its kept sums built). Four bursts, 10 s apart, each of 300 of the
// dashboard's reads of the last 30 days (its frame, totals, comparison, products, series,
// conversions, ABC and heat map in turn), posted at once from 30 connections as several pages
// would; then 60 s idle, while a page asks for the status every second as the interface does.
// Reports the resident size (VmRSS) when idle before the first burst, after each burst, and 60 s
// after the last (goal: at most the idle figure + 100 MB), with the growth over the idle figure,
// and the seconds the four bursts took (what the bound costs the threads that share the arenas).
//
// Each variant runs in a process of its own, since a process's allocator arenas cannot be unmade:
// the allocator as it comes (the baseline), with free memory returned when idle, with its arenas
// bounded, and both (as the application starts, app/main.cpp). `over_baseline` is the growth's
// ratio to the baseline's. MALLOC_ARENA_MAX in the environment sets the baseline's bound.

#include "app/db/open.h"
#include "app/dispatch/invoke_handler.h"
#include "app/startup/metric_sums_start.h"
#include "app/state/app_state.h"
#include "bench/support/generated_vault.h"
#include "bench/support/process_status.h"
#include "bench/support/seller_year.h"
#include "bench/support/serving_shell.h"
#include "bench/support/timing.h"
#include "platform/system/free_memory.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <httplib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillon::bench {
namespace {

using namespace std::chrono_literals;

constexpr int kBursts = 4;
constexpr int kReads = 300;
constexpr int kConnections = 30;
constexpr std::string_view kChildFlag = "--burst-memory-variant";

struct Variant {
  std::string_view name;
  bool arenas_bounded;
  bool returned_when_idle;
};

constexpr std::array kVariants = {
    Variant{"the allocator as it comes", false, false},
    Variant{"free memory returned when idle", false, true},
    Variant{"arenas bounded", true, false},
    Variant{"both, as the application", true, true},
};

struct Figures {
  double idle = 0;
  std::array<double, kBursts> after_burst{};
  double settled = 0;
  int answered = 0;
  double burst_seconds = 0;  // the four together
};

// The year, its sums built, made once for every variant; none when it could not be made.
struct SellerYear {
  std::optional<GeneratedVault> vault;
  std::string error;
  std::string first_day;
  std::string last_day;
};

SellerYear& seller_year() {
  static SellerYear year;
  static const bool made = [] {
    auto fill = seller_year_fill();
    if (!fill) {
      year.error = fill.error();
      return true;
    }
    // The fill comes after the schema set-up, which marks the empty table's sums kept.
    year.vault.emplace("burst-memory-bench", "DELETE FROM metric_sums_state;" + *fill, Schema::current_vault);
    if (!year.vault->error().empty()) {
      year.error = year.vault->error();
      return true;
    }
    if (const auto start = app::keep_metric_sums_at_start(*year.vault->database()); start.error) year.error = *start.error;
    (void)year.vault->database()->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      const auto day = [&](std::string_view sql) {
        return connection.query_one(std::string(sql), {}, sqlite::first_column<std::string>).value_or("");
      };
      year.last_day = day("SELECT max(date) FROM normalized_metrics");
      year.first_day = day("SELECT date(max(date), '-29 days') FROM normalized_metrics");
      return {};
    });
    return true;
  }();
  (void)made;
  return year;
}

// The i-th read of a burst: its command and its arguments.
std::pair<std::string, std::string> dashboard_read(int i, const std::string& from, const std::string& to) {
  const std::string period = fmt::format(R"({{"dateFrom":"{}","dateTo":"{}","skuId":null}})", from, to);
  switch (i % 8) {
    case 0:
      return {"get_dashboard_frame", "{}"};
    case 1:
      return {"get_dashboard_totals", period};
    case 2:
      return {"get_dashboard_comparison", period};
    case 3:
      return {"get_dashboard_products", period};
    case 4:
      return {"get_dashboard_series", period};
    case 5:
      return {"get_dashboard_conversions", period};
    case 6:
      return {"get_dashboard_abc", fmt::format(R"({{"dateFrom":"{}","dateTo":"{}"}})", from, to)};
    default:
      return {"get_dashboard_heat_map", fmt::format(R"({{"dateFrom":"{}","dateTo":"{}","metric":"заказы_руб"}})", from, to)};
  }
}

// The reads answered.
int burst(const ServingShell& shell, const std::string& from, const std::string& to) {
  std::atomic<int> answered{0};
  std::vector<std::thread> connections;
  for (int connection = 0; connection < kConnections; ++connection) {
    connections.emplace_back([&, connection] {
      httplib::Client client("127.0.0.1", shell.port());
      client.set_keep_alive(true);
      client.set_read_timeout(5min);
      for (int i = connection; i < kReads; i += kConnections) {
        const auto [command, arguments] = dashboard_read(i, from, to);
        auto answer = client.Post(("/ipc/" + command).c_str(), shell.cookie(), arguments, "application/json");
        if (answer && answer->status == 200) ++answered;
      }
    });
  }
  for (auto& connection : connections) connection.join();
  return answered;
}

// Idle for `how_long`, asking the status every second as the page does.
void idle_with_status_polls(const ServingShell& shell, std::chrono::seconds how_long) {
  httplib::Client page("127.0.0.1", shell.port());
  for (auto second = 0s; second < how_long; ++second) {
    (void)page.Post("/ipc/get_status", shell.cookie(), "{}", "application/json");
    std::this_thread::sleep_for(1s);
  }
}

// In the variant's own process.
Figures measure(const Variant& variant, const std::string& database_path, const std::string& from,
                const std::string& to) {
  if (variant.arenas_bounded) platform::bound_allocator_arenas();
  auto opened = db::open_database(database_path);
  if (!opened) throw std::runtime_error(opened.error().message);
  auto state = std::make_shared<app::AppState>();
  state->db = std::shared_ptr<db::Database>(opened->release());
  ServingSetup setup{[&](webview::ShellBuilder& builder) { builder.manage(state); }, variant.returned_when_idle};
  ServingShell shell(app::invoke_handler, {}, setup);
  idle_with_status_polls(shell, 3s);
  Figures figures;
  figures.idle = status_mib("VmRSS");
  for (int round = 0; round < kBursts; ++round) {
    if (round > 0) idle_with_status_polls(shell, 10s);
    figures.burst_seconds += seconds_of([&] { figures.answered += burst(shell, from, to); });
    figures.after_burst[round] = status_mib("VmRSS");
  }
  idle_with_status_polls(shell, 60s);
  figures.settled = status_mib("VmRSS");
  return figures;
}

// The figures of a variant, measured by this program started again; none when it failed.
std::optional<Figures> measured_apart(std::size_t variant, const SellerYear& year) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return std::nullopt;
  const std::string command = fmt::format("'{}' {} {} '{}' {} {}", self, kChildFlag, variant,
                                          year.vault->database_path().string(), year.first_day, year.last_day);
  FILE* child = popen(command.c_str(), "r");
  if (!child) return std::nullopt;
  std::string output;
  char chunk[4096];
  while (const std::size_t read = fread(chunk, 1, sizeof chunk, child)) output.append(chunk, read);
  if (pclose(child) != 0) return std::nullopt;
  const auto line = output.rfind("figures:");
  if (line == std::string::npos) return std::nullopt;
  std::istringstream in(output.substr(line + 8));
  Figures figures;
  in >> figures.idle;
  for (double& after : figures.after_burst) in >> after;
  in >> figures.settled >> figures.answered >> figures.burst_seconds;
  if (!in) return std::nullopt;
  return figures;
}

void BM_BurstsOfDashboardReads(benchmark::State& state) {
  const SellerYear& year = seller_year();
  if (!year.error.empty()) return state.SkipWithError(year.error.c_str());
  static std::optional<double> baseline_growth;
  const auto variant = static_cast<std::size_t>(state.range(0));
  std::optional<Figures> figures;
  for (auto _ : state) figures = measured_apart(variant, year);
  if (!figures) return state.SkipWithError("the variant's process failed");
  const double growth = figures->settled - figures->idle;
  if (variant == 0) baseline_growth = growth;
  state.SetLabel(std::string(kVariants[variant].name));
  state.counters["idle_mib"] = figures->idle;
  for (int round = 0; round < kBursts; ++round) {
    state.counters[fmt::format("burst{}_mib", round + 1)] = figures->after_burst[round];
  }
  state.counters["settled_mib"] = figures->settled;
  state.counters["growth_mib"] = growth;
  state.counters["answered"] = figures->answered;
  state.counters["bursts_s"] = figures->burst_seconds;
  if (baseline_growth) state.counters["over_baseline"] = growth / *baseline_growth;
}
BENCHMARK(BM_BurstsOfDashboardReads)
    ->ArgName("variant")
    ->DenseRange(0, static_cast<int>(kVariants.size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int run_variant(char** argv) {
  const auto variant = std::stoul(argv[2]);
  if (variant >= kVariants.size()) return 2;
  const Figures figures = measure(kVariants[variant], argv[3], argv[4], argv[5]);
  std::string line = fmt::format("figures: {}", figures.idle);
  for (const double after : figures.after_burst) line += fmt::format(" {}", after);
  std::printf("%s %g %d %g\n", line.c_str(), figures.settled, figures.answered, figures.burst_seconds);
  return 0;
}

}  // namespace
}  // namespace quillon::bench

int main(int argc, char** argv) {
  if (argc == 6 && std::string_view(argv[1]) == quillon::bench::kChildFlag) return quillon::bench::run_variant(argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
