/*
 * Describes the offices report from the outer response down to the figures of one office, and
 * reads a body into that tree. Regions hold offices, and both levels carry the same metrics
 * record. Every key at every level is defaulted, so a missing branch turns into zeros, empty texts
 * or empty lists instead of an error.
 */
#include "market/records/stocks/offices_report.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

using namespace json::fields;

// A missing figure becomes 0 and can no longer be told from a reported 0.
const json::RecordTable& OfficesAggMetrics::json_table() {
  static const json::RecordTable table{"OfficesAggMetrics", {
      field<&OfficesAggMetrics::stockCount>("stockCount", defaulted),
      field<&OfficesAggMetrics::stockSum>("stockSum", defaulted),
      field<&OfficesAggMetrics::toClientCount>("toClientCount", defaulted),
      field<&OfficesAggMetrics::fromClientCount>("fromClientCount", defaulted),
  }};
  return table;
}

const json::RecordTable& OfficesReportOffice::json_table() {
  static const json::RecordTable table{"OfficesReportOffice", {
      field<&OfficesReportOffice::officeID>("officeID", defaulted),
      field<&OfficesReportOffice::officeName>("officeName", defaulted),
      field<&OfficesReportOffice::metrics>("metrics", defaulted),
  }};
  return table;
}

// The region's own metrics are read as given; nothing here adds up its offices or compares the
// two.
const json::RecordTable& OfficesReportRegion::json_table() {
  static const json::RecordTable table{"OfficesReportRegion", {
      field<&OfficesReportRegion::regionName>("regionName", defaulted),
      field<&OfficesReportRegion::metrics>("metrics", defaulted),
      field<&OfficesReportRegion::offices>("offices", defaulted),
  }};
  return table;
}

const json::RecordTable& OfficesReportData::json_table() {
  static const json::RecordTable table{"OfficesReportData", {
      field<&OfficesReportData::regions>("regions", defaulted),
      field<&OfficesReportData::currency>("currency", defaulted),
  }};
  return table;
}

// An empty object is a valid answer: it yields no regions and an empty currency, so callers have
// to cope with an empty report.
const json::RecordTable& OfficesReportResponse::json_table() {
  static const json::RecordTable table{"OfficesReportResponse", {
      field<&OfficesReportResponse::data>("data", defaulted),
  }};
  return table;
}

std::expected<OfficesReportResponse, json::ReadError> read_offices_report_response(std::string_view body) {
  return json::read<OfficesReportResponse>(body, json::Use::answer_text);
}

}  // namespace quillon::market
