#pragma once
// The measurements answer of GET /api/v1/analytics/warehouse-measurements with tab=measurement (the
// published schema `Measurement`, of whose keys the record keeps those of its table): the sizes that
// a warehouse measured for the seller's products, without a charge, one page per request. The
// compliance sync keeps each period's measurements as the stored list "wb_warehouse_measurements",
// which the materialisation reads back. A page's measurement that does not read is left out of it
// and noted; a stored list is read whole; any other fault is one error.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::market {

struct WBWarehouseMeasurement {
  std::optional<std::int64_t> dimId;  // the marketplace's measurement id, the table's key
  std::int64_t nmId = 0;  // 0 when left out
  std::optional<std::string> subjectName;  // key "subject"
  std::optional<double> volume;  // the marketplace's units, not interpreted here
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> length;
  std::optional<std::int64_t> height;
  std::vector<std::string> photoUrls;  // absent reads as empty; null fails
  std::string dt;                      // as received; empty when left out

  bool operator==(const WBWarehouseMeasurement&) const = default;
  static constexpr std::string_view list_key = "dimId";
  static const json::RecordTable& json_table();
};

struct WBWarehouseMeasurementsData {
  json::RecordList<WBWarehouseMeasurement> reports;  // absent reads as empty; null fails
  std::int64_t total = 0;                       // key "totalCount"; kept, used nowhere

  static const json::RecordTable& json_table();
};

struct WBWarehouseMeasurementsResponse {
  WBWarehouseMeasurementsData data;

  static const json::RecordTable& json_table();
};

// An answer page.
std::expected<WBWarehouseMeasurementsResponse, json::ReadError> read_wb_warehouse_measurements_response(
    std::string_view body);
// A stored "wb_warehouse_measurements" list: its texts must be valid UTF-8.
std::expected<std::vector<WBWarehouseMeasurement>, json::ReadError> read_wb_warehouse_measurement_list(
    std::string_view stored);

// All nine keys in declaration order, a none as null; the same records always give the same text.
std::string write_wb_warehouse_measurement(const WBWarehouseMeasurement& measurement);
std::string write_wb_warehouse_measurement_list(const std::vector<WBWarehouseMeasurement>& measurements);

}  // namespace quillon::market
