#pragma once
// Which host addresses a client may be built for: https anywhere, plain http only to this machine.

#include <expected>
#include <string>
#include <string_view>

namespace quillon::market {

// Fails with a text naming the address when it does not parse, has another scheme, or is plain http
// to a host other than 127.0.0.1, [::1] or localhost.
std::expected<void, std::string> check_base_url(std::string_view url);

}  // namespace quillon::market
