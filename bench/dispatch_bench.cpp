// The dispatcher's lookup of every command name and of a miss, and a whole get_status call, which
// the interface makes every second: it must touch neither the database nor the disk.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/dispatch/command_table.h"
#include "app/dispatch/invoke_handler.h"
#include "app/state/app_state.h"
#include "app/state/start_status.h"
#include "platform/webview/call.h"

namespace quillon::app {
namespace {

void BM_FindEveryCommand(benchmark::State& bench) {
  std::vector<std::string> names;
  for (const CommandEntry& entry : command_table()) names.emplace_back(entry.name);
  for (auto _ : bench) {
    for (const auto& name : names) benchmark::DoNotOptimize(find_command(name));
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_FindEveryCommand);

void BM_FindMiss(benchmark::State& bench) {
  const std::string name = "sync_data_range2";
  for (auto _ : bench) benchmark::DoNotOptimize(find_command(name));
}
BENCHMARK(BM_FindMiss);

void BM_GetStatusCall(benchmark::State& bench) {
  auto state = std::make_shared<AppState>();
  state->app_status.replace(start_status(true, "2025-01-10 09:15:00", WildberriesAtStart{"Магазин 1", std::nullopt}));
  auto states = std::make_shared<webview::StateRegistry>();
  (void)states->manage(state);
  webview::AppHandle app;
  app.states = states;
  std::string answer;
  for (auto _ : bench) {
    webview::Reply reply([&answer](webview::Answer given) { answer = std::move(given.body); });
    invoke_handler(webview::Call{"get_status", webview::Payload::from_json("{}").value(), std::move(reply), app});
    benchmark::DoNotOptimize(answer.data());
  }
}
BENCHMARK(BM_GetStatusCall);

}  // namespace
}  // namespace quillon::app

BENCHMARK_MAIN();
