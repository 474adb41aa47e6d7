#pragma once
// The 25 characters of Unicode's White_Space property (U+0009–000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000–200A, U+2028, U+2029, U+202F, U+205F, U+3000), for trimming and for the thousands
// separators of amounts. U+FEFF and U+200B are not white space. Text is UTF-8; bytes that start no
// valid character are never white space and are kept as they are.

#include <string>
#include <string_view>

namespace quillon::text {

bool is_white_space(char32_t code_point);

// `text` without the white space at both ends (a view into `text`).
std::string_view trim_white_space(std::string_view text);

// `text` with every white-space character removed, wherever it stands.
std::string remove_white_space(std::string_view text);

// `text` with every run of white space replaced by one blank (U+0020).
std::string collapse_white_space(std::string_view text);

}  // namespace quillon::text
