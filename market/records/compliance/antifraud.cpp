#include "market/records/compliance/antifraud.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& WBAntifraudOrder::json_table() {
  static const json::RecordTable table{"WBAntifraudOrder", {
      field<&WBAntifraudOrder::nmID>("nmID"),
      field<&WBAntifraudOrder::sum>("sum"),
      field<&WBAntifraudOrder::currency>("currency", optional),
      field<&WBAntifraudOrder::dateFrom>("dateFrom"),
      field<&WBAntifraudOrder::dateTo>("dateTo"),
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

}  // namespace quillon::market
