/*
 * Reads the deductions answer, and writes and reads back the stored list of deductions. An answer
 * is unwrapped in steps, from the response to its data and from there to the reports, and each of
 * these levels can also be read on its own. The deduction table is shared by answers and stored
 * text, so its keys are part of both formats.
 */
#include "market/records/compliance/deduction.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

// The order of the rows gives each value its place in the array form: an array of two values fills
// `dtBonus` and `nmId` and leaves the remaining thirteen unset. The old and new item are described
// by the same five keys in the same order, so a key added to one side moves everything after it.
const json::RecordTable& WBDeduction::json_table() {
  // The array form may stop before any value; the published schema requires no key.
  static const json::RecordTable table{"WBDeduction", may_stop_early, {
      field<&WBDeduction::dtBonus>("dtBonus", defaulted),
      field<&WBDeduction::nmId>("nmId", optional),
      field<&WBDeduction::oldShkId>("oldShkId", optional),
      field<&WBDeduction::oldColor>("oldColor", optional),
      field<&WBDeduction::oldSize>("oldSize", optional),
      field<&WBDeduction::oldSku>("oldSku", optional),
      field<&WBDeduction::oldVendorCode>("oldVendorCode", optional),
      field<&WBDeduction::newShkId>("newShkId", optional),
      field<&WBDeduction::newColor>("newColor", optional),
      field<&WBDeduction::newSize>("newSize", optional),
      field<&WBDeduction::newSku>("newSku", optional),
      field<&WBDeduction::newVendorCode>("newVendorCode", optional),
      field<&WBDeduction::bonusSumm>("bonusSumm", defaulted),
      field<&WBDeduction::bonusType>("bonusType", optional),
      field<&WBDeduction::photoUrls>("photoUrls", defaulted),
  }};
  return table;
}

// Both keys may be absent, so an empty object still reads; `total` is not checked against the
// number of reports.
const json::RecordTable& WBDeductionsData::json_table() {
  static const json::RecordTable table{"WBDeductionsData", {
      field<&WBDeductionsData::reports>("reports", defaulted),
      field<&WBDeductionsData::total>("total", defaulted),
  }};
  return table;
}

// `data` is the one required key among the three tables: {"data": {}} reads, but {} is an error,
// which keeps an answer of another shape from passing as one without deductions.
const json::RecordTable& WBDeductionsResponse::json_table() {
  static const json::RecordTable table{"WBDeductionsResponse", {
      field<&WBDeductionsResponse::data>("data"),
  }};
  return table;
}

std::expected<WBDeductionsResponse, json::ReadError> read_wb_deductions_response(std::string_view body) {
  return json::read<WBDeductionsResponse>(body, json::Use::answer_text);
}

std::expected<WBDeductionsData, json::ReadError> read_wb_deductions_data(std::string_view value) {
  return json::read<WBDeductionsData>(value, json::Use::answer_text);
}

std::expected<WBDeduction, json::ReadError> read_wb_deduction(std::string_view value) {
  return json::read<WBDeduction>(value, json::Use::answer_text);
}

// Takes the bare list that write_wb_deduction_list writes, without the response and data levels
// around it.
std::expected<std::vector<WBDeduction>, json::ReadError> read_wb_deduction_list(std::string_view stored) {
  return json::read<std::vector<WBDeduction>>(stored, json::Use::stored_data);
}

std::string write_wb_deduction(const WBDeduction& deduction) { return write_record_text(deduction); }

std::string write_wb_deduction_list(const std::vector<WBDeduction>& deductions) {
  return write_record_text(deductions);
}

}  // namespace quillon::market
