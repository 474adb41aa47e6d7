#pragma once
// The page's origin: a loopback HTTP server on 127.0.0.1.
//   GET /…            the embedded assets (unknown paths end at the page, for the router)
//   GET /launch?key=  this start's launch address: sets the session cookie, then goes to "/"
//   POST /ipc/<name>  one call (see ipc.h)
//   GET /events       the page's event stream (Server-Sent Events, see event_hub.h)
// Every request first passes the request guard; refused ones get 403 and run nothing. A stream
// whose page closed its connection ends at once (see hangup_watch.h).

#include "platform/webview/assets.h"
#include "platform/webview/event_hub.h"
#include "platform/webview/ipc.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace quillon::webview {

struct ServerOptions {
  // How long a stream may stay silent; the comment then written finds connections that closed.
  std::chrono::nanoseconds heartbeat = std::chrono::seconds(15);
  // The threads kept for connections. A stream holds one for as long as its page is open, an idle
  // keep-alive connection holds one until it times out, and a browser opens about six connections
  // per host; when all are busy a connection gets a thread of its own (see connection_workers.h),
  // so open streams never leave a call waiting.
  std::size_t worker_threads = 64;
  // At most this many threads at once; later connections wait for one.
  std::size_t largest_worker_threads = 1024;
  // How long a thread beyond `worker_threads` waits for another connection before it ends.
  std::chrono::nanoseconds worker_linger = std::chrono::seconds(10);
  // How long a connection may wait for its next request. Short, so that idle connections give
  // their thread back soon; a stop ends them at once.
  std::chrono::seconds keep_alive = std::chrono::seconds(2);
  // How long one read of a request may wait for its next bytes: a browser can pause for many
  // seconds before and while it sends a body of hundreds of megabytes.
  std::chrono::seconds read_timeout = std::chrono::seconds(120);
};

using IpcRoute = std::function<HttpAnswer(IpcRequest)>;

// Names the page in its calls and its stream.
inline constexpr char page_header[] = "X-Quillon-Page";
// The last event id the page has seen, sent with its calls.
inline constexpr char seen_header[] = "X-Quillon-Seen";
// With a raw body: the call's other arguments as JSON, and where in them the bytes go.
inline constexpr char arguments_header[] = "X-Quillon-Args";
inline constexpr char bytes_at_header[] = "X-Quillon-Bytes-At";

class ShellServer {
 public:
  ShellServer(const AssetTable& assets, IpcRoute ipc, std::shared_ptr<EventHub> hub, ServerOptions options = {});
  ~ShellServer();
  ShellServer(const ShellServer&) = delete;
  ShellServer& operator=(const ShellServer&) = delete;

  // Binds 127.0.0.1 on `port` (0: the system chooses), makes this start's key and answers the
  // bound port.
  std::expected<int, std::string> bind(int port);
  // After a successful bind.
  std::string launch_address() const;
  // Serves until stop(); call after a successful bind().
  void run();
  // The bytes of the calls' answers so far (those given in the response).
  std::uint64_t answered_bytes() const;
  // Safe from any thread, also before run() has started. Ends the event streams first, then every
  // idle connection; a call still running is answered before its connection closes.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillon::webview
