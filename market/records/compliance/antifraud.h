#pragma once
// The anti-fraud answer (GET /api/v1/analytics/antifraud-details): orders that the marketplace's
// anti-fraud check flagged in a period. The compliance sync maps the list into its table.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"

namespace quillon::market {

struct WBAntifraudOrder {
  std::int64_t nmID = 0;  // spelled with a capital D here
  double sum = 0;
  std::optional<std::string> currency;
  std::string dateFrom;  // as received
  std::string dateTo;

  bool operator==(const WBAntifraudOrder&) const = default;
  static const json::RecordTable& json_table();
};

struct WBAntifraudResponse {
  std::vector<WBAntifraudOrder> details;  // absent reads as empty; null fails

  static const json::RecordTable& json_table();
};

// An answer body.
std::expected<WBAntifraudResponse, json::ReadError> deserialize_wb_antifraud_response(std::string_view body);

}  // namespace quillon::market
