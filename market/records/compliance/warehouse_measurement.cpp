/*
 * Reads pages of warehouse measurements and keeps lists of them as text. A page passes through the
 * response, its data and then the list, while a stored list is read directly as measurements. The
 * table of the single measurement serves both paths and the writers, which is what lets a written
 * list be read back.
 */
#include "market/records/compliance/warehouse_measurement.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

// Two keys differ from their neighbours: subjectName is bound to "subject", and nmId is a plain
// number, so an absent nmId reads as 0 and cannot be told from a sent 0, whereas an absent dimId
// stays none.
const json::RecordTable& WBWarehouseMeasurement::json_table() {
  // The array form may stop before any value that is not required.
  static const json::RecordTable table{"WBWarehouseMeasurement", may_stop_early, {
      field<&WBWarehouseMeasurement::dimId>("dimId", optional),
      field<&WBWarehouseMeasurement::nmId>("nmId", defaulted),
      field<&WBWarehouseMeasurement::subjectName>("subject", optional),
      field<&WBWarehouseMeasurement::volume>("volume", optional),
      field<&WBWarehouseMeasurement::width>("width", optional),
      field<&WBWarehouseMeasurement::length>("length", optional),
      field<&WBWarehouseMeasurement::height>("height", optional),
      field<&WBWarehouseMeasurement::photoUrls>("photoUrls", defaulted),
      field<&WBWarehouseMeasurement::dt>("dt", defaulted),
  }};
  return table;
}

const json::RecordTable& WBWarehouseMeasurementsData::json_table() {
  // With both keys defaulted, {"totalCount": 3} reads as an empty list with total 3; the two are
  // not compared.
  static const json::RecordTable table{"WBWarehouseMeasurementsData", {
      field<&WBWarehouseMeasurementsData::reports>("reports", defaulted),
      field<&WBWarehouseMeasurementsData::total>("totalCount", defaulted),
  }};
  return table;
}

const json::RecordTable& WBWarehouseMeasurementsResponse::json_table() {
  // "data" is required, so an answer without it is an error and not mistaken for a page with no
  // measurements.
  static const json::RecordTable table{"WBWarehouseMeasurementsResponse", {
      field<&WBWarehouseMeasurementsResponse::data>("data"),
  }};
  return table;
}

std::expected<WBWarehouseMeasurementsResponse, json::ReadError> read_wb_warehouse_measurements_response(
    std::string_view body) {
  return json::read<WBWarehouseMeasurementsResponse>(body, json::Use::answer_text);
}

std::expected<std::vector<WBWarehouseMeasurement>, json::ReadError> read_wb_warehouse_measurement_list(
    std::string_view stored) {
  // One bad measurement fails the whole stored list; only an answer's json::RecordList may leave
  // it out.
  return json::read<std::vector<WBWarehouseMeasurement>>(stored, json::Use::stored_data);
}

std::string write_wb_warehouse_measurement(const WBWarehouseMeasurement& measurement) {
  return write_record_text(measurement);
}

std::string write_wb_warehouse_measurement_list(const std::vector<WBWarehouseMeasurement>& measurements) {
  return write_record_text(measurements);
}

}  // namespace quillon::market
