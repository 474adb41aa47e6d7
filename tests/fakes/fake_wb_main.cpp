// fake_wb: the fake marketplace as its own process, for end-to-end runs.
//   fake_wb [--port N] [--fixtures DIR] [--scenario FILE] [--token T]
// Prints "fake_wb listening on http://127.0.0.1:<port>" and serves until SIGINT or SIGTERM.

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/json/json.h"
#include "tests/fakes/fake_wb/fake_wb.h"

namespace {

using quillon::fakes::FakeScript;
using quillon::fakes::FakeWb;
using quillon::fakes::FakeWbOptions;

int fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  FakeWbOptions options;
  std::string scenario;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return fail("fake_wb: " + std::string{option} + " needs a value");
    const std::string value = argv[++i];
    if (option == "--port") {
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.port);
      if (error != std::errc{} || end != value.data() + value.size()) return fail("fake_wb: --port needs a number");
    } else if (option == "--fixtures") {
      options.fixtures = value;
    } else if (option == "--scenario") {
      scenario = value;
    } else if (option == "--token") {
      options.token = value;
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
