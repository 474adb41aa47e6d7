#pragma once
// Percent-escapes ("%3A") of URLs and query values turned back into their bytes.

#include <string>
#include <string_view>

namespace quillon::text {

// Each "%" followed by two hex digits becomes that byte; broken escapes stay as written.
std::string percent_decode(std::string_view text);

}  // namespace quillon::text
