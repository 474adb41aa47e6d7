#pragma once
// The names of the stock report's products by nm_id, for the conversions of the sizes answers.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "market/records/stocks/stocks_products.h"

namespace quillon::market {

struct ProductNames {
  std::string name;
  std::string brand;
};

class ProductNameIndex {
 public:
  // Of two products with one nm_id, the later names it.
  explicit ProductNameIndex(const std::vector<StockProductData>& products);
  // Empty names for a product missing from the list.
  ProductNames names_of(std::int64_t nm_id) const;

 private:
  std::map<std::int64_t, const StockProductData*> products_;
};

}  // namespace quillon::market
