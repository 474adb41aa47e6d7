/*
 * Settles each loopback request by one random key, used both as the launch address's parameter and
 * as the cookie's value. The caller sends set_cookie() on a launch verdict, and
 * has_session_cookie() then looks for that key in later requests. No member changes after
 * construction, so no sessions are recorded.
 */
#include "platform/webview/request_guard.h"

#include "platform/system/random_bytes.h"

#include <openssl/crypto.h>

#include <array>
#include <cstddef>

namespace quillon::webview {

namespace {

// The sizes must agree first, as CRYPTO_memcmp reads one count from both; its time does not depend
// on where bytes differ.
bool same_secret(std::string_view given, std::string_view expected) {
  return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// origin_ reads host_, so the class must keep host_ declared before it.
RequestGuard::RequestGuard(int port, std::string key)
    : port_(port),
      key_(std::move(key)),
      host_("127.0.0.1:" + std::to_string(port)),
      origin_("http://" + host_) {}

Verdict RequestGuard::check(const RequestFacts& request) const {
  if (request.host != host_) return Verdict::refused;
  if (request.method == "POST" && !request.origin.empty() && request.origin != origin_) return Verdict::refused;
  // Comes before the cookie test, since a first visit has no cookie yet; a wrong key is refused
  // even beside a valid cookie.
  if (request.path == launch_path) return same_secret(request.key, key_) ? Verdict::launch : Verdict::refused;
  return has_session_cookie(request.cookie) ? Verdict::allowed : Verdict::refused;
}

std::string RequestGuard::launch_address() const {
  return origin_ + std::string(launch_path) + "?key=" + key_;
}

std::string RequestGuard::cookie_name() const { return "quillon_" + std::to_string(port_); }

std::string RequestGuard::set_cookie() const {
  return cookie_name() + "=" + key_ + "; Path=/; HttpOnly; SameSite=Strict";
}

bool RequestGuard::has_session_cookie(std::string_view cookie_header) const {
  const std::string name = cookie_name();
  while (!cookie_header.empty()) {
    const auto semicolon = cookie_header.find(';');
    const std::string_view pair = trim_spaces(cookie_header.substr(0, semicolon));
    cookie_header = semicolon == std::string_view::npos ? std::string_view{} : cookie_header.substr(semicolon + 1);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos || pair.substr(0, equals) != name) continue;
    // A wrong value does not end the search: a later cookie of the same name may still match.
    if (same_secret(pair.substr(equals + 1), key_)) return true;
  }
  return false;
}

std::string make_launch_key() {
  std::array<std::byte, 32> bytes{};
  platform::fill_random_bytes(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (std::byte byte : bytes) {
    // High half first: byte 0xa7 adds "a7", so 32 bytes give 64 characters.
    key += kHex[std::to_integer<unsigned>(byte) >> 4];
    key += kHex[std::to_integer<unsigned>(byte) & 0x0f];
  }
  return key;
}

}  // namespace quillon::webview
