/*
 * Reads pages of measurement penalties and keeps lists of them as text, driven by three nested
 * tables: the response holds the data, the data holds the list, the list holds the penalties. A
 * page enters through the response table, while a stored list has no envelope and starts at the
 * penalties themselves. Both paths and the writers share the table of the penalty, so its keys
 * must stay fit for lists already stored.
 */
#include "market/records/compliance/measurement_penalty.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

// Fields held in std::optional are marked optional, so absent and null both read as none; the four
// plain ones are defaulted and keep their initial value when the key is absent. Thus {"nmId": 5}
// gives nmId 5, penaltyAmount 0 and no dimId. A new field needs the mark that suits its type, and
// its place counts for the array form.
const json::RecordTable& WBMeasurementPenalty::json_table() {
  // The published schema requires none of the keys: a penalty without its id or day still reads,
  // and the store leaves it out.
  static const json::RecordTable table{"WBMeasurementPenalty", may_stop_early, {
      field<&WBMeasurementPenalty::dimId>("dimId", optional),
      field<&WBMeasurementPenalty::nmId>("nmId", defaulted),
      field<&WBMeasurementPenalty::subjectName>("subject", optional),
      field<&WBMeasurementPenalty::prcOver>("prcOver", optional),
      field<&WBMeasurementPenalty::volume>("volume", optional),
      field<&WBMeasurementPenalty::width>("width", optional),
      field<&WBMeasurementPenalty::length>("length", optional),
      field<&WBMeasurementPenalty::height>("height", optional),
      field<&WBMeasurementPenalty::volumeSup>("volumeSup", optional),
      field<&WBMeasurementPenalty::widthSup>("widthSup", optional),
      field<&WBMeasurementPenalty::lengthSup>("lengthSup", optional),
      field<&WBMeasurementPenalty::heightSup>("heightSup", optional),
      field<&WBMeasurementPenalty::photoUrls>("photoUrls", defaulted),
      field<&WBMeasurementPenalty::dtBonus>("dtBonus", defaulted),
      field<&WBMeasurementPenalty::isValid>("isValid", optional),
      field<&WBMeasurementPenalty::isValidDt>("isValidDt", optional),
      field<&WBMeasurementPenalty::reversalAmount>("reversalAmount", optional),
      field<&WBMeasurementPenalty::penaltyAmount>("penaltyAmount", defaulted),
  }};
  return table;
}

const json::RecordTable& WBMeasurementPenaltiesData::json_table() {
  // The member total is bound to the key "totalCount"; the two names differ, so renaming the
  // member must leave the key alone.
  static const json::RecordTable table{"WBMeasurementPenaltiesData", {
      field<&WBMeasurementPenaltiesData::reports>("reports", defaulted),
      field<&WBMeasurementPenaltiesData::total>("totalCount", defaulted),
  }};
  return table;
}

const json::RecordTable& WBMeasurementPenaltiesResponse::json_table() {
  // "data" carries no mark and is therefore required: {} is an error, whereas {"data": {}} is a
  // page without penalties.
  static const json::RecordTable table{"WBMeasurementPenaltiesResponse", {
      field<&WBMeasurementPenaltiesResponse::data>("data"),
  }};
  return table;
}

std::expected<WBMeasurementPenaltiesResponse, json::ReadError> read_wb_measurement_penalties_response(
    std::string_view body) {
  return json::read<WBMeasurementPenaltiesResponse>(body, json::Use::answer_text);
}

std::expected<std::vector<WBMeasurementPenalty>, json::ReadError> read_wb_measurement_penalty_list(
    std::string_view stored) {
  // Read into a plain vector, not a json::RecordList, so that a penalty that does not read fails
  // the list instead of dropping out of it.
  return json::read<std::vector<WBMeasurementPenalty>>(stored, json::Use::stored_data);
}

std::string write_wb_measurement_penalty(const WBMeasurementPenalty& penalty) {
  return write_record_text(penalty);
}

std::string write_wb_measurement_penalty_list(const std::vector<WBMeasurementPenalty>& penalties) {
  return write_record_text(penalties);
}

}  // namespace quillon::market
