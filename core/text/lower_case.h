#pragma once
// Lower-casing for the matching that the application does itself (mapping rules, seller ids): every
// character takes its Unicode lower-case letter (Cyrillic capitals, Ё included), and nothing else is
// normalised: no trimming, no collapsing of blanks, ё and е stay apart. Bytes that start no UTF-8
// character are kept as they are.

#include <string>
#include <string_view>

namespace quillon::text {

std::string lower_case(std::string_view text);

}  // namespace quillon::text
