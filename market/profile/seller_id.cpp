/*
 * Derives the seller id that get_or_create_seller looks up, so changing the rule would orphan
 * stored ids.
 */
#include "market/profile/seller_id.h"

#include "core/text/lower_case.h"

namespace quillon::market {

std::string seller_id_for(std::string_view name) {
  std::string id = "seller_" + text::lower_case(name);
  // Going byte by byte is sound in UTF-8, where 0x20 never occurs inside a multi-byte character.
  for (char& c : id) {
    if (c == ' ') c = '_';
  }
  return id;
}

}  // namespace quillon::market
