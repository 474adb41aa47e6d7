#pragma once
// Shortening texts for log lines and messages without splitting a character.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon::text {

// The first `count` characters of `text` (all of it when it has fewer). A byte that starts no valid
// character counts as one character.
std::string truncate_chars(std::string_view text, std::size_t count);

// `text` itself when it has at most `count` characters, else its first `count` characters and "…".
std::string truncate_with_ellipsis(std::string_view text, std::size_t count);

// The longest prefix of `text` of at most `max_bytes` bytes that does not end inside a character.
std::string truncate_to_bytes(std::string_view text, std::size_t max_bytes);

}  // namespace quillon::text
