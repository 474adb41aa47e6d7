// fake_wb: the fake marketplace as its own process, for end-to-end runs.
//   fake_wb [--port N] [--fixtures DIR] [--scenario FILE] [--token T] [--fail-all STATUS]
//           [--limits FILE [--time-scale S]]
// --fail-all answers every authorised request with STATUS (a marketplace that is down).
// --limits enforces the published per-endpoint limits of FILE (fixtures/wb/limits.json), on time
// scaled by S (default QUILLON_TIME_SCALE, as the application's clock).
// Prints "fake_wb listening on http://127.0.0.1:<port>" and serves until SIGINT or SIGTERM.

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json/json.h"
#include "core/time/time_scale.h"
#include "tests/fakes/fake_wb/fake_wb.h"

namespace {

using quillon::fakes::FakeScript;
using quillon::fakes::FakeWb;
using quillon::fakes::FakeWbOptions;

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 2;
}

bool read_number(const std::string& text, auto& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  FakeWbOptions options;
  std::string scenario;
  std::string limits;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return fail("fake_wb: " + std::string{option} + " needs a value");
    const std::string value = argv[++i];
    if (option == "--port") {
      if (!read_number(value, options.port)) return fail("fake_wb: --port needs a number");
    } else if (option == "--limits") {
      limits = value;
    } else if (option == "--time-scale") {
      // The clock reads the scale when it is first used, which is after this.
      setenv(quillon::time::time_scale_variable, value.c_str(), 1);
    } else if (option == "--fixtures") {
      options.fixtures = value;
    } else if (option == "--scenario") {
      scenario = value;
    } else if (option == "--token") {
      options.token = value;
    } else if (option == "--fail-all") {
      int status = 0;
      if (!read_number(value, status)) return fail("fake_wb: --fail-all needs a status");
      options.fail_every_request = status;
    } else {
      return fail("fake_wb: unknown option " + std::string{option});
    }
  }
  if (!scenario.empty()) {
    const auto text = quillon::fakes::read_fixture(".", scenario);
    if (!text) return fail("fake_wb: cannot read " + scenario);
    auto scripts = quillon::json::read<std::vector<FakeScript>>(*text, quillon::json::Use::stored_data);
    if (!scripts) return fail("fake_wb: " + scenario + ": " + scripts.error().text());
    options.scripts = std::move(*scripts);
  }
  if (!limits.empty()) {
    auto table = quillon::fakes::FakeLimits::read_table(limits);
    if (!table) return fail(table.error());
    options.limits = std::move(*table);
  }

  // The signals are taken by sigwait below, not by a handler on some server thread.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  auto fake = FakeWb::start(std::move(options));
  if (!fake) return fail(fake.error());
  std::printf("fake_wb listening on %s\n", (*fake)->base_url().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop_signals, &signal);
  return 0;
}
