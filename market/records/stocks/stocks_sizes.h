#pragma once
// The stocks report of one product by size and office (POST
// /api/v2/stocks-report/products/sizes). The office-stock synchronisation keeps each answer's
// `data` as the stored "wb_stocks_offices" text; nothing reads that text back.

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

// One office, for the product as a whole or for one size.
struct OfficeMetricsData {
  std::string regionName;
  std::int64_t officeID = 0;
  std::string officeName;
  OfficeMetrics metrics;

  bool operator==(const OfficeMetricsData&) const = default;
  static constexpr std::string_view list_key = "officeID";
  static const json::RecordTable& json_table();
};

struct SizeData {
  std::string name;
  std::int64_t chrtID = 0;
  json::RecordList<OfficeMetricsData> offices;  // absent reads as empty
  SizeMetrics metrics;

  bool operator==(const SizeData&) const = default;
  static constexpr std::string_view list_key = "chrtID";
  static const json::RecordTable& json_table();
};

struct StocksSizesData {
  json::RecordList<OfficeMetricsData> offices;  // absent reads as empty
  json::RecordList<SizeData> sizes;             // absent reads as empty

  bool operator==(const StocksSizesData&) const = default;
  static const json::RecordTable& json_table();
};

struct StocksSizesResponse {
  StocksSizesData data;

  static const json::RecordTable& json_table();
};

// An answer body; a size or an office that does not read is left out of its list and noted there.
std::expected<StocksSizesResponse, json::ReadError> read_stocks_sizes_response(std::string_view body);
// The stored "wb_stocks_offices" text of one product: `offices`, then `sizes`, never left out.
std::string write_stocks_sizes_data(const StocksSizesData& data);

}  // namespace quillon::market
