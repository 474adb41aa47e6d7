#include "tests/fakes/loopback_server.h"

#include <httplib.h>

#include <chrono>

namespace quillon::fakes {

std::expected<int, std::string> start_loopback_server(httplib::Server& server, int port, std::thread& listener,
                                                      std::string_view name) {
  server.set_keep_alive_timeout(1);
  // Status line and body go out in separate writes; without this each answer waits for a delayed ACK.
  server.set_tcp_nodelay(true);
  int bound = 0;
  if (port == 0) {
    bound = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", port)) {
    bound = port;
  }
  if (bound <= 0) return std::unexpected(std::string{name} + ": cannot listen on 127.0.0.1:" + std::to_string(port));
  listener = std::thread([&server] { server.listen_after_bind(); });
  // A stop before the listener runs would be missed, and the listener would never end.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds{1});
  return bound;
}

}  // namespace quillon::fakes
