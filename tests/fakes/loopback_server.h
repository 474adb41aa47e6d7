#pragma once
// Starting a fake's HTTP server on 127.0.0.1: bound to the given port (0: the system chooses) and
// listening on its own thread by the time this returns.

#include <expected>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}  // namespace httplib

namespace quillon::fakes {

// The port, or "<name>: cannot listen on 127.0.0.1:<port>". Idle connections are closed after a
// second, so that stopping the server does not wait long for them.
std::expected<int, std::string> start_loopback_server(httplib::Server& server, int port, std::thread& listener,
                                                      std::string_view name);

}  // namespace quillon::fakes
