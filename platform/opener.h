#pragma once
// Opens outside addresses with the system's default handler (`xdg-open`), or records the call
// when QUILLON_PLATFORM_RECORD is set.

#include <expected>
#include <string>

namespace quillon::platform {

// Does not wait for the browser: `xdg-open` may stay until the browser it started ends.
std::expected<void, std::string> open_url(const std::string& url);

}  // namespace quillon::platform
