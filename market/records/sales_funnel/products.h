#pragma once
// The sales-funnel answer (POST /api/analytics/v3/sales-funnel/products): under `data`, the list of
// products, each with its details and its funnel statistics; and the sort order that the request
// asks for. The answer is read once, whole, and never written.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"
#include "market/records/sales_funnel/statistics.h"

namespace quillon::market {

struct WBTag {
  std::int64_t id = 0;
  std::string name;

  static const json::RecordTable& json_table();
};

// All three are whole numbers, `balanceSum` included.
struct WBStocksV3 {
  std::int64_t wb = 0;
  std::int64_t mp = 0;
  std::int64_t balanceSum = 0;

  static const json::RecordTable& json_table();
};

struct WBProductDetails {
  std::int64_t nmId = 0;
  std::string title;
  std::string vendorCode;
  std::string brandName;
  std::int64_t subjectId = 0;
  std::string subjectName;
  std::vector<WBTag> tags;
  std::optional<double> productRating;
  std::optional<double> feedbackRating;
  WBStocksV3 stocks;

  static const json::RecordTable& json_table();
};

struct WBSalesFunnelProduct {
  WBProductDetails product;
  WBSalesFunnelStatistics statistic;

  static constexpr std::string_view list_key = "product.nmId";
  static const json::RecordTable& json_table();
};

struct WBSalesFunnelProductsData {
  json::RecordList<WBSalesFunnelProduct> products;

  static const json::RecordTable& json_table();
};

struct WBSalesFunnelProductsResponse {
  WBSalesFunnelProductsData data;

  static const json::RecordTable& json_table();
};

// The request's "orderBy"; only written.
struct WBSalesFunnelOrderBy {
  std::string field;
  std::string mode;

  static const json::RecordTable& json_table();
};

// The whole answer body; only white space may follow it. A product that does not read is left out
// and noted; any other fault fails the whole answer.
std::expected<WBSalesFunnelProductsResponse, json::ReadError> read_wb_sales_funnel_products(std::string_view body);

}  // namespace quillon::market
