#pragma once
// The offices report (POST /api/v2/stocks-report/offices): the seller's stock per region and
// office. Only read, from answer text. Every key may be absent and takes its default, but none
// takes null; the array forms may stop early for the same reason.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"

namespace quillon::market {

// The totals of a region or of an office.
struct OfficesAggMetrics {
  std::int64_t stockCount = 0;
  double stockSum = 0;
  std::int64_t toClientCount = 0;
  std::int64_t fromClientCount = 0;

  bool operator==(const OfficesAggMetrics&) const = default;
  static const json::RecordTable& json_table();
};

struct OfficesReportOffice {
  std::int64_t officeID = 0;
  std::string officeName;
  OfficesAggMetrics metrics;

  bool operator==(const OfficesReportOffice&) const = default;
  static const json::RecordTable& json_table();
};

struct OfficesReportRegion {
  std::string regionName;
  OfficesAggMetrics metrics;
  std::vector<OfficesReportOffice> offices;

  bool operator==(const OfficesReportRegion&) const = default;
  static const json::RecordTable& json_table();
};

struct OfficesReportData {
  std::vector<OfficesReportRegion> regions;
  std::string currency;  // the published answer has none: then empty

  static const json::RecordTable& json_table();
};

struct OfficesReportResponse {
  OfficesReportData data;

  static const json::RecordTable& json_table();
};

// An answer body.
std::expected<OfficesReportResponse, json::ReadError> read_offices_report_response(std::string_view body);

}  // namespace quillon::market
