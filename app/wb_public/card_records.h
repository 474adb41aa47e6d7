#pragma once
// The answer of the marketplace's public product-card service ("/cards/v4/detail"): per product the
// warehouse the service picks for one destination with its times and distance, and per size the
// warehouses that hold stock. One field table per record drives the strict reading: unknown keys
// are skipped, a key twice, a null or fractional number, or a number outside its field's width fails
// the whole answer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::wb_public {

struct PublicCardStock {
  std::int64_t wh = 0;  // required
  std::int64_t dtype = 0;
  std::uint32_t time1 = 0;
  std::uint32_t time2 = 0;
  std::uint32_t dist = 0;
  std::uint32_t qty = 0;
  std::uint64_t priority = 0;

  static const json::RecordTable& json_table();
};

struct PublicCardSize {
  std::string name;
  std::string origName;
  std::uint32_t time1 = 0;
  std::uint32_t time2 = 0;
  std::int64_t wh = 0;
  std::uint32_t dist = 0;
  std::vector<PublicCardStock> stocks;

  static const json::RecordTable& json_table();
};

struct PublicCardProduct {
  std::int64_t id = 0;  // required: the nm id
  std::uint32_t time1 = 0;
  std::uint32_t time2 = 0;
  std::int64_t wh = 0;  // 0: the service picks none
  std::uint32_t dist = 0;
  std::uint64_t totalQuantity = 0;
  std::vector<PublicCardSize> sizes;

  static const json::RecordTable& json_table();
};

struct PublicCardResponse {
  std::vector<PublicCardProduct> products;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::wb_public
