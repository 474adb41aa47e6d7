/*
 * Looks names up through pointers into the caller's product list, so that list must outlive the
 * index and stay unchanged while it is used.
 */
#include "market/wb/transform/product_names.h"

namespace quillon::market {

ProductNameIndex::ProductNameIndex(const std::vector<StockProductData>& products) {
  for (const StockProductData& product : products) products_[product.nmID] = &product;
}

ProductNames ProductNameIndex::names_of(std::int64_t nm_id) const {
  const auto found = products_.find(nm_id);
  if (found == products_.end()) return {};
  return {found->second->name, found->second->brandName};
}

}  // namespace quillon::market
