#include "app/app_context.h"
#include "app/command_line.h"
#include "app/fatal_stop.h"
#include "platform/webview/embedded_assets.h"
#include "platform/webview/server.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

// SIGINT and SIGTERM end the server loop like closing the window does; they are taken by one
// thread with sigwait, so no handler runs in signal context.
sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillon;
  auto command_line = parse_command_line(argc, argv);
  if (!command_line) fatal_stop(command_line.error(), 2);

  const sigset_t signals = stop_signals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const AppContext context = build_app_context_or_stop(webview::embedded_asset_table());
  webview::AssetServer server(*context.assets);
  auto port = server.bind(command_line->port);
  if (!port) fatal_stop(port.error(), 1);

  std::printf("%s\n", webview::launch_address(*port).c_str());
  std::fflush(stdout);

  std::thread signal_waiter([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });
  server.run();
  // The loop only ends through the signal thread, which has already returned from sigwait.
  signal_waiter.join();
  return 0;
}
