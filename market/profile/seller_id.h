#pragma once
// The id a seller gets from its name.

#include <string>
#include <string_view>

namespace quillon::market {

// "seller_" and the name lower-cased over all of Unicode by core/text (Cyrillic Ё becomes ё, a
// word-final Σ becomes ς), with every blank (U+0020) replaced by "_"; other white space stays.
std::string seller_id_for(std::string_view name);

}  // namespace quillon::market
