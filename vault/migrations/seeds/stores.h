#pragma once
// The marketplace's own stores as the reference starts out: 177 rows in insertion order. `name` is
// the published name as the marketplace writes it (stray blanks included); `office_name` is that name
// without the separate word "WB" and with blanks tidied, the form that joins with the warehouse
// geography. `type` is the marketplace's code: 1 a warehouse, 4 one for oversized goods (СГТ).

#include <cstdint>
#include <span>
#include <string_view>

namespace quillon::vault::seeds {

struct StoreSeed {
  std::int64_t wh_id;
  std::string_view name;
  std::string_view office_name;
  int type;
  int transit;
  std::string_view country;
  int is_virtual;
};

std::span<const StoreSeed> store_seeds();

}  // namespace quillon::vault::seeds
