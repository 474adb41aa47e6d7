/*
 * Reads an acceptance report answer into a list of items by way of one field table, built on first
 * use. There is no writer or stored form here, only the answer reader.
 */
#include "market/records/report_tasks/acceptance_item.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

const json::RecordTable& WBAcceptanceItem::json_table() {
  using namespace json::fields;
  // Every key is optional, so an item may lack any of them; a shortened array fills the leading
  // fields in this order.
  static const json::RecordTable table{"WBAcceptanceItem", may_stop_early, {
      field<&WBAcceptanceItem::count>("count", optional),
      field<&WBAcceptanceItem::giCreateDate>("giCreateDate", optional),
      field<&WBAcceptanceItem::incomeId>("incomeId", optional),
      field<&WBAcceptanceItem::nmID>("nmID", optional),
      field<&WBAcceptanceItem::shkCreateDate>("shkCreateDate", optional),
      field<&WBAcceptanceItem::subjectName>("subjectName", optional),
      field<&WBAcceptanceItem::total>("total", optional),
  }};
  return table;
}

std::expected<json::RecordList<WBAcceptanceItem>, json::ReadError> read_wb_acceptance_items(
    std::string_view body) {
  return json::read<json::RecordList<WBAcceptanceItem>>(body, json::Use::answer_text);
}

}  // namespace quillon::market
