/*
 * Reads anti-fraud orders from the marketplace's answer, writes them as stored text and reads that
 * text back. One order table serves all of these paths, so a change to it affects the answer and
 * the stored format together. Only the orders are stored; the response wrapper is read and never
 * written here.
 */
#include "market/records/compliance/antifraud.h"

#include "core/json/json.h"
#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

// An order that stops after `nmID` and `sum` has no currency and two empty dates. An absent `sum`
// cannot be told from a real 0 afterwards, whereas an absent `nmID` stays a none.
const json::RecordTable& WBAntifraudOrder::json_table() {
  // No key is required: the array form may stop anywhere.
  static const json::RecordTable table{"WBAntifraudOrder", may_stop_early, {
      field<&WBAntifraudOrder::nmID>("nmID", optional),
      field<&WBAntifraudOrder::sum>("sum", defaulted),
      field<&WBAntifraudOrder::currency>("currency", optional),
      field<&WBAntifraudOrder::dateFrom>("dateFrom", defaulted),
      field<&WBAntifraudOrder::dateTo>("dateTo", defaulted),
  }};
  return table;
}

const json::RecordTable& WBAntifraudResponse::json_table() {
  static const json::RecordTable table{"WBAntifraudResponse", {
      field<&WBAntifraudResponse::details>("details", defaulted),
  }};
  return table;
}

std::expected<WBAntifraudResponse, json::ReadError> deserialize_wb_antifraud_response(std::string_view body) {
  return json::read<WBAntifraudResponse>(body, json::Use::answer_text);
}

std::expected<WBAntifraudOrder, json::ReadError> deserialize_wb_antifraud_order(std::string_view value) {
  return json::read<WBAntifraudOrder>(value, json::Use::answer_text);
}

// Reads into a plain vector under the stored-data rules, so one bad order fails the list instead
// of being left out.
std::expected<std::vector<WBAntifraudOrder>, json::ReadError> read_wb_antifraud_order_list(std::string_view stored) {
  return json::read<std::vector<WBAntifraudOrder>>(stored, json::Use::stored_data);
}

std::string write_wb_antifraud_order(const WBAntifraudOrder& order) { return write_record_text(order); }

std::string write_wb_antifraud_order_list(const std::vector<WBAntifraudOrder>& orders) {
  return write_record_text(orders);
}

}  // namespace quillon::market
