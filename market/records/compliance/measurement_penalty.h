#pragma once
// The penalties answer of GET /api/v1/analytics/warehouse-measurements with tab=penalty (the
// published schema `Penalty`): charges for packages that a warehouse measured larger than the
// seller declared, one page per request. The compliance sync keeps each period's penalties as the
// stored list "wb_penalties", which the materialisation reads back. A page's penalty that does not
// read is left out of it and noted; a stored list is read whole; any other fault is one error.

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

struct WBMeasurementPenalty {
  std::optional<std::int64_t> dimId;  // the marketplace's measurement id, the table's key
  std::int64_t nmId = 0;  // 0 when left out
  std::optional<std::string> subjectName;  // key "subject"
  std::optional<double> prcOver;  // measured over declared, in per cent
  std::optional<double> volume;   // as measured
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> length;
  std::optional<std::int64_t> height;
  std::optional<double> volumeSup;  // as the seller declared
  std::optional<std::int64_t> widthSup;
  std::optional<std::int64_t> lengthSup;
  std::optional<std::int64_t> heightSup;
  std::vector<std::string> photoUrls;  // absent reads as empty; null fails
  std::string dtBonus;                 // as received, never parsed; empty when left out
  std::optional<bool> isValid;
  std::optional<std::string> isValidDt;
  std::optional<double> reversalAmount;
  double penaltyAmount = 0;  // roubles; 0 when left out

  bool operator==(const WBMeasurementPenalty&) const = default;
  static constexpr std::string_view list_key = "dimId";
  static const json::RecordTable& json_table();
};

struct WBMeasurementPenaltiesData {
  json::RecordList<WBMeasurementPenalty> reports;  // absent reads as empty; null fails
  std::int64_t total = 0;                     // key "totalCount", as given; paging does not rest on it

  static const json::RecordTable& json_table();
};

struct WBMeasurementPenaltiesResponse {
  WBMeasurementPenaltiesData data;

  static const json::RecordTable& json_table();
};

// An answer page.
std::expected<WBMeasurementPenaltiesResponse, json::ReadError> read_wb_measurement_penalties_response(
    std::string_view body);
// A stored "wb_penalties" list: its texts must be valid UTF-8.
std::expected<std::vector<WBMeasurementPenalty>, json::ReadError> read_wb_measurement_penalty_list(
    std::string_view stored);

// All eighteen keys in declaration order, a none as null; the same records always give the same text.
std::string write_wb_measurement_penalty(const WBMeasurementPenalty& penalty);
std::string write_wb_measurement_penalty_list(const std::vector<WBMeasurementPenalty>& penalties);

}  // namespace quillon::market
