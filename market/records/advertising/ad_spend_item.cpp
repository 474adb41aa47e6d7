/*
 * Reads the advertising spend history from an answer body into a list of entries. The table ties
 * each JSON key to its member, and the reader applies it to one entry after another, so a bad
 * entry costs only itself.
 */
#include "market/records/advertising/ad_spend_item.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

// In the array form a value is known by its place, so the order of the rows matters: an entry that
// stops after two values fills updNum and updTime and leaves the other six none.
const json::RecordTable& WBAdSpendItem::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"WBAdSpendItem", may_stop_early, {
      field<&WBAdSpendItem::updNum>("updNum", optional),
      field<&WBAdSpendItem::updTime>("updTime", optional),
      field<&WBAdSpendItem::updSum>("updSum", optional),
      field<&WBAdSpendItem::advertId>("advertId", optional),
      field<&WBAdSpendItem::campName>("campName", optional),
      field<&WBAdSpendItem::advertType>("advertType", optional),
      field<&WBAdSpendItem::paymentType>("paymentType", optional),
      field<&WBAdSpendItem::advertStatus>("advertStatus", optional),
  }};
  return table;
}

std::expected<json::RecordList<WBAdSpendItem>, json::ReadError> read_wb_ad_spend_items(std::string_view body) {
  return json::read<json::RecordList<WBAdSpendItem>>(body, json::Use::answer_text);
}

}  // namespace quillon::market
