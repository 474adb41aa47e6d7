#pragma once
// Full Unicode case mapping (ICU, root locale): the one place that lower- or upper-cases text beyond
// ASCII. Full mapping may change the length: "ß" upper-cases to "SS", "İ" lower-cases to "i̇".
// Bytes that are not valid UTF-8 come out as U+FFFD.

#include <string>
#include <string_view>

namespace quillon::text {

// Every character lower-cased.
std::string full_lower_case(std::string_view text);

// The first character upper-cased, the rest unchanged byte for byte.
std::string upper_case_first(std::string_view text);

}  // namespace quillon::text
