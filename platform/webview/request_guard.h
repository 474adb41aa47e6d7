#pragma once
// Who may talk to the loopback server: only the page that was opened with this start's launch
// address. The address carries a random key once; the server answers it with a session cookie,
// and every other request must bring that cookie, name 127.0.0.1 and the port as its Host (no
// other name, so no rebinding of a foreign name onto the loopback address), and, for a POST,
// come from the page's own origin when it names one.

#include <string>
#include <string_view>

namespace quillon::webview {

enum class Verdict {
  allowed,
  refused,     // 403, nothing runs
  launch,      // the launch address with the right key: set the cookie and go to "/"
};

struct RequestFacts {
  std::string_view method;
  std::string_view path;
  std::string_view host;    // the Host header
  std::string_view origin;  // the Origin header; empty when absent
  std::string_view cookie;  // the Cookie header; empty when absent
  std::string_view key;     // the launch address's key parameter; empty when absent
};

class RequestGuard {
 public:
  // `key`: this start's secret (see make_launch_key).
  RequestGuard(int port, std::string key);

  Verdict check(const RequestFacts& request) const;

  // "http://127.0.0.1:<port>/launch?key=<key>".
  std::string launch_address() const;
  // HttpOnly, SameSite=Strict, Path=/, no expiry; the name carries the port, since cookies are
  // shared by every port of a host.
  std::string set_cookie() const;
  std::string cookie_name() const;

 private:
  bool has_session_cookie(std::string_view cookie_header) const;

  int port_;
  std::string key_;
  std::string host_;
  std::string origin_;
};

inline constexpr std::string_view launch_path = "/launch";

// 32 random bytes from the system's generator, as hex.
std::string make_launch_key();

}  // namespace quillon::webview
