#pragma once
// The stocks report by product (POST /api/v2/stocks-report/products/products) and the stored
// "wb_stocks" list: the bare list of products, without the answer's `data` and `items` wrappers.
// Every key is required and none takes null.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"
#include "market/records/stocks/stock_metrics.h"

namespace quillon::market {

struct StockProductData {
  std::int64_t nmID = 0;
  bool isDeleted = false;
  std::string subjectName;
  std::string name;
  std::string vendorCode;
  std::string brandName;
  std::string mainPhoto;
  bool hasSizes = false;
  ProductMetrics metrics;

  bool operator==(const StockProductData&) const = default;
  static constexpr std::string_view list_key = "nmID";
  static const json::RecordTable& json_table();
};

// Whether the answer names the product: every row made of a product is stored under its nmID, and
// 0 is no product's, so a product without one gives no row anywhere.
inline bool has_product_id(const StockProductData& product) { return product.nmID != 0; }

// One page's products, in answer order.
struct StocksProductsData {
  json::RecordList<StockProductData> items;

  static const json::RecordTable& json_table();
};

struct StocksProductsResponse {
  StocksProductsData data;

  static const json::RecordTable& json_table();
};

// One page's answer body; null, which the marketplace may answer, is a page without products. A
// product that does not read is left out of the page and noted.
std::expected<StocksProductsResponse, json::ReadError> read_stocks_products_response(std::string_view body);
// A stored "wb_stocks" list: its texts must be valid UTF-8.
std::expected<std::vector<StockProductData>, json::ReadError> read_stored_stock_product_data_list(
    std::string_view stored);
// The stored "wb_stocks" list.
std::string write_stock_product_data_list(const std::vector<StockProductData>& products);

}  // namespace quillon::market
