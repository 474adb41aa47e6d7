#pragma once
// Opens outside addresses and files with the system's default handler (`xdg-open`, started
// without a shell and not waited for), or records the call when QUILLON_PLATFORM_RECORD is set.

#include <expected>
#include <filesystem>
#include <string>

namespace quillon::platform {

// Does not wait for the browser: `xdg-open` may stay until the browser it started ends.
std::expected<void, std::string> open_url(const std::string& url);

// A file that does not exist fails with the system's reason. The path is made absolute first, so
// a name beginning with "-" is never taken for an option; that absolute path is what is opened (or
// recorded as {"call":"open_path","path":…}).
std::expected<void, std::string> open_path(const std::filesystem::path& path);

}  // namespace quillon::platform
