#pragma once
// Lower-casing for the matching that the application does itself (mapping rules, seller ids, review
// texts): every character takes the full Unicode lower-case mapping of core/text/unicode_case
// (Cyrillic capitals, Ё included; a word-final Σ becomes ς), and nothing else is normalised: ё and е
// stay apart. Bytes that start no UTF-8 character are kept as they are.

#include <string>
#include <string_view>

namespace quillon::text {

// Nothing trimmed, no blanks collapsed.
std::string lower_case(std::string_view text);

// The form in which texts are compared whole: white space (core/text/white_space) trimmed at both
// ends, then lower-cased.
std::string trimmed_lower_case(std::string_view text);

}  // namespace quillon::text
