#pragma once
// One HTTP exchange over libcurl. A transport keeps a pool of easy handles: a handle is never
// shared by two requests in flight, and each handle keeps its connections for the next request.

#include <chrono>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "market/http/http_types.h"

namespace quillon::market {

// An exchange that ended without an answer.
struct TransportFailure {
  std::string text;
  // The request surely never reached the server: its name did not resolve, the connection was
  // refused, or it was refused before sending. A repeat of it cannot be a second delivery.
  bool not_sent = false;
};

class CurlTransport {
 public:
  struct Settings {
    std::string user_agent;
    std::chrono::seconds timeout;  // the whole exchange
  };

  // Fails with libcurl's text when it cannot be initialised.
  static std::expected<std::shared_ptr<CurlTransport>, std::string> create(Settings settings);
  ~CurlTransport();
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // The answer once a status line has arrived (marked with `body_error` when the transfer then broke
  // off); otherwise the transport's failure. Redirects are not followed. A header that could
  // break the request apart (CR, LF, NUL, a name that is no token) fails before anything is sent;
  // the message names the header, never its value.
  std::expected<HttpResponse, TransportFailure> perform(const HttpRequest& request);

 private:
  explicit CurlTransport(Settings settings);
  void* take_handle();
  void give_back(void* handle);

  Settings settings_;
  std::mutex pool_mutex_;
  std::vector<void*> idle_handles_;
};

}  // namespace quillon::market
