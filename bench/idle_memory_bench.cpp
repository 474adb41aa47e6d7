// What days of use leave behind in the shell's process, in two scenarios, each against the idle
// baseline of the same run (the shell started, nothing asked yet):
// - a burst: 300 asynchronous calls at once (from 10 connections), each answering after 20 ms,
//   then 3 s idle;
// - reloads: 1,000 pages one after another, each opening its event stream, making an asynchronous
//   call answered after 20 ms with 174 KB (a dashboard's size) on that stream, and going away;
//   then idle until
//   the streams' close was seen (heartbeat 1 s here, 15 s in the application), a reconnect's
//   grace has passed and the shell's sweep came (40 s).
// Reports the resident size (VmRSS) and threads at the baseline, right after the scenario (before
// the idle wait), their peak (VmHWM, reset per scenario) and after the idle wait, with the ratio of
// the resident size after the idle wait to the baseline.

#include "bench/support/process_status.h"
#include "bench/support/serving_shell.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quillon::bench {
namespace {

using namespace std::chrono_literals;

const std::string kLargeReply = "\"" + std::string(174 * 1024, 'x') + "\"";

// bench_async answers {"ok":true}, bench_large kLargeReply, both after 20 ms from a task, as
// asynchronous commands do: late enough for the page to have been told 202, so that the answer
// goes over its stream.
bool handle(webview::Call call) {
  if (call.command != "bench_async" && call.command != "bench_large") return false;
  // Copied first: the task takes the call, and the spawner with it.
  const runtime::Spawner spawner = call.app.spawner;
  spawner([call = std::move(call)]() mutable {
    std::this_thread::sleep_for(20ms);
    call.reply.success(call.command == "bench_async" ? std::string{R"({"ok":true})"} : kLargeReply);
  });
  return true;
}

double threads() {
  double count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Starts the peak resident size afresh.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Figures {
  double idle_mib = 0, idle_threads = 0;
  double after_mib = 0, after_threads = 0;
  double peak_mib = 0, peak_threads = 0;
  double settled_mib = 0, settled_threads = 0;

  void report(benchmark::State& state) const {
    state.counters["idle_rss_mib"] = idle_mib;
    state.counters["after_rss_mib"] = after_mib;
    state.counters["peak_rss_mib"] = peak_mib;
    state.counters["settled_rss_mib"] = settled_mib;
    state.counters["settled_to_idle"] = settled_mib / idle_mib;
    state.counters["idle_threads"] = idle_threads;
    state.counters["peak_threads"] = peak_threads;
    state.counters["settled_threads"] = settled_threads;
  }
};

class Scenario {
 public:
  Scenario() : shell_(handle, options()) {
    std::this_thread::sleep_for(500ms);
    figures_.idle_mib = status_mib("VmRSS");
    figures_.idle_threads = threads();
    reset_peak();
  }

  const ServingShell& shell() const { return shell_; }
  void note_threads() { figures_.peak_threads = std::max(figures_.peak_threads, threads()); }

  Figures settle(std::chrono::seconds idle) {
    note_threads();
    figures_.after_mib = status_mib("VmRSS");
    figures_.after_threads = threads();
    std::this_thread::sleep_for(idle);
    figures_.peak_mib = status_mib("VmHWM");
    figures_.settled_mib = status_mib("VmRSS");
    figures_.settled_threads = threads();
    return figures_;
  }

 private:
  static webview::ServerOptions options() {
    webview::ServerOptions server;
    server.heartbeat = 1s;
    return server;
  }

  ServingShell shell_;
  Figures figures_;
};

httplib::Headers page_headers(const ServingShell& shell, const std::string& page) {
  httplib::Headers headers = shell.cookie();
  headers.emplace("X-Quillon-Page", page);
  return headers;
}

void BM_BurstOfAsynchronousCalls(benchmark::State& state) {
  Figures figures;
  for (auto _ : state) {
    Scenario scenario;
    std::atomic<int> answered{0};
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 10; ++caller) {
      callers.emplace_back([&] {
        httplib::Client client("127.0.0.1", scenario.shell().port());
        for (int call = 0; call < 30; ++call) {
          auto answer = client.Post("/ipc/bench_async", scenario.shell().cookie(), "{}", "application/json");
          if (answer && answer->status == 202) ++answered;
        }
      });
    }
    for (auto& caller : callers) caller.join();
    for (int i = 0; i < 20; ++i) {
      scenario.note_threads();
      std::this_thread::sleep_for(10ms);
    }
    figures = scenario.settle(3s);
    state.counters["calls_taken"] = answered.load();
  }
  figures.report(state);
}
BENCHMARK(BM_BurstOfAsynchronousCalls)->Unit(benchmark::kSecond)->Iterations(1);

// One page's life: its stream, one call, the reply read off the stream, the stream closed.
bool one_page(const ServingShell& shell, int number) {
  const std::string page = "reload-" + std::to_string(number);
  httplib::Client stream("127.0.0.1", shell.port());
  std::atomic<bool> opened{false};
  std::atomic<bool> replied{false};
  std::thread reading([&] {
    std::string seen;
    stream.Get(("/events?page=" + page).c_str(), shell.cookie(), [&](const char* data, size_t size) {
      opened = true;
      seen.append(data, size);
      replied = seen.find("event: ipc_reply") != std::string::npos && seen.ends_with("\n\n");
      return !replied;
    });
  });
  while (!opened) std::this_thread::sleep_for(1ms);
  httplib::Client caller("127.0.0.1", shell.port());
  auto answer = caller.Post("/ipc/bench_large", page_headers(shell, page), "{}", "application/json");
  reading.join();
  return answer && answer->status == 202 && replied;
}

void BM_PageReloads(benchmark::State& state) {
  Figures figures;
  for (auto _ : state) {
    Scenario scenario;
    int replied = 0;
    for (int page = 0; page < 1000; ++page) {
      replied += one_page(scenario.shell(), page) ? 1 : 0;
      if (page % 50 == 0) scenario.note_threads();
    }
    figures = scenario.settle(40s);
    state.counters["pages_replied"] = replied;
  }
  figures.report(state);
}
BENCHMARK(BM_PageReloads)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace quillon::bench

BENCHMARK_MAIN();
