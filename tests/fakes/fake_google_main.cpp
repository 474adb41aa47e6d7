// fake_google: the fake Google OAuth and Sheets service as its own process, for end-to-end runs.
//   fake_google [--port N]
// Prints "fake_google listening on http://127.0.0.1:<port>" and serves until SIGINT or SIGTERM.
// Its client id and secret are FakeGoogleOptions' defaults.

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/fakes/fake_google/fake_google.h"

int main(int argc, char** argv) {
  quillon::fakes::FakeGoogleOptions options;
  if (argc == 3 && std::string_view{argv[1]} == "--port") {
    const std::string_view value = argv[2];
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.port);
    if (error != std::errc{} || end != value.data() + value.size()) {
      std::fprintf(stderr, "fake_google: --port needs a number\n");
      return 2;
    }
  } else if (argc != 1) {
    std::fprintf(stderr, "fake_google: usage: fake_google [--port N]\n");
    return 2;
  }
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  auto fake = quillon::fakes::FakeGoogle::start(options);
  if (!fake) {
    std::fprintf(stderr, "%s\n", fake.error().c_str());
    return 2;
  }
  std::printf("fake_google listening on %s\n", (*fake)->base_url().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop_signals, &signal);
  return 0;
}
