#pragma once
// The anti-fraud answer (GET /api/v1/analytics/antifraud-details): orders that the marketplace's
// anti-fraud check flagged in a period. The compliance sync maps the list into its table and keeps
// it as the stored list "wb_antifraud_details", which the materialisation reads back. An answer's
// order that does not read is left out of it and noted; a stored list is read whole; any other
// fault is one error.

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

struct WBAntifraudOrder {
  std::optional<std::int64_t> nmID;  // spelled with a capital D here
  double sum = 0;  // 0 when left out
  std::optional<std::string> currency;
  std::string dateFrom;  // the week's first day, as received; empty when left out
  std::string dateTo;    // empty when left out

  bool operator==(const WBAntifraudOrder&) const = default;
  static constexpr std::string_view list_key = "nmID";
  static const json::RecordTable& json_table();
};

struct WBAntifraudResponse {
  json::RecordList<WBAntifraudOrder> details;  // absent reads as empty; null fails

  static const json::RecordTable& json_table();
};

// An answer body.
std::expected<WBAntifraudResponse, json::ReadError> deserialize_wb_antifraud_response(std::string_view body);
// One order of an answer (object or array form).
std::expected<WBAntifraudOrder, json::ReadError> deserialize_wb_antifraud_order(std::string_view value);
// A stored "wb_antifraud_details" list: its texts must be valid UTF-8.
std::expected<std::vector<WBAntifraudOrder>, json::ReadError> read_wb_antifraud_order_list(
    std::string_view stored);

// All five keys in declaration order, a none as null; the same records always give the same text.
std::string write_wb_antifraud_order(const WBAntifraudOrder& order);
std::string write_wb_antifraud_order_list(const std::vector<WBAntifraudOrder>& orders);

}  // namespace quillon::market
