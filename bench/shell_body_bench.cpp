// A vault archive on its way to a command: a 50 MB file posted as `file_bytes` (a JSON array of
// byte values, about 180 MB of text) to the loopback server, which reads it, checks that it is
// JSON and hands it to the command. Reports the time per call and the process's peak memory (the
// sender's copy of the body included), and the time of the JSON check alone.

#include "bench/support/serving_shell.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <random>
#include <string>
#include <sys/resource.h>

namespace quillon::webview {
namespace {

constexpr std::size_t kFileBytes = 50u * 1024 * 1024;

std::string archive_call_body() {
  std::mt19937 random(7);
  std::string body = R"({"args":{"file_bytes":[)";
  body.reserve(kFileBytes * 4 + 200);
  for (std::size_t i = 0; i < kFileBytes; ++i) {
    if (i > 0) body += ',';
    body += std::to_string(random() % 256);
  }
  body += R"(],"file_name":"vault.zip","replace_existing":false,"allow_different_vault_id":false}})";
  return body;
}

// Answers how many bytes of payload reached it, as the command would begin with them.
bool payload_size(Call call) {
  return call.reply.success(std::to_string(call.payload.content().size()));
}

double peak_memory_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_PostArchiveAsByteArray(benchmark::State& state) {
  bench::ServingShell shell(payload_size);
  const std::string body = archive_call_body();
  httplib::Client client("127.0.0.1", shell.port());
  client.set_read_timeout(std::chrono::minutes(5));
  client.set_write_timeout(std::chrono::minutes(5));
  for (auto _ : state) {
    // From a provider, so that the client adds no copy of its own to the peak.
    auto answer = client.Post(
        "/ipc/vault_import", shell.cookie(), body.size(),
        [&body](size_t offset, size_t length, httplib::DataSink& sink) { return sink.write(body.data() + offset, length); },
        "application/json");
    if (!answer || answer->status != 200 || answer->body != std::to_string(body.size())) {
      state.SkipWithError("the call did not arrive whole");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
  state.counters["body_MB"] = static_cast<double>(body.size()) / (1024.0 * 1024.0);
  state.counters["peak_memory_MB"] = peak_memory_mb();
}
BENCHMARK(BM_PostArchiveAsByteArray)->Unit(benchmark::kMillisecond)->Iterations(3);

// The shell's own part of each call: the check that the body is JSON.
void BM_CheckArchiveBody(benchmark::State& state) {
  const std::string body = archive_call_body();
  for (auto _ : state) {
    if (!Payload::from_json(body)) state.SkipWithError("not JSON");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_CheckArchiveBody)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::webview

BENCHMARK_MAIN();
