#pragma once
// The HTTP layer's server, serving each connection with our own loop around its request handling:
// - the wait for a connection's next request (its keep-alive), and every read and write, end at
//   once when stop_connections() is called, so that a stop never waits out an idle connection;
// - the handler of a request can learn its connection's socket (this_connection()), to watch it.

#include <httplib.h>

#include <chrono>

namespace quillon::webview {

class ConnectionServer final : public httplib::Server {
 public:
  ConnectionServer();
  ~ConnectionServer() override;

  // Ends every wait of every connection, for good; each connection then closes after the handler
  // it runs, if any, returns. The accept loop is ended by stop().
  void stop_connections();

  // On the thread of a request's handler: the socket of its connection; -1 elsewhere.
  static int this_connection();

 private:
  bool process_and_close_socket(socket_t socket) override;

  // Readable once the connections are to stop.
  int stopping_fd_ = -1;
};

}  // namespace quillon::webview
