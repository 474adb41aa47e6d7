/*
 * Ties the goods-labelling records to their JSON keys and reads and writes them through those
 * tables. Answer bodies, single fines and stored lists all meet in the one table of the item, so a
 * key changed there changes what is accepted from the marketplace and what is found in the store
 * alike.
 */
#include "market/records/compliance/goods_labeling.h"

#include "core/json/json.h"
#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

// The order of the fields is part of the format, since the array form carries no keys: [150.5]
// sets amount alone, leaving date and photoUrls empty and the rest none.
const json::RecordTable& WBGoodsLabelingItem::json_table() {
  // No key is required: the array form may stop anywhere.
  static const json::RecordTable table{"WBGoodsLabelingItem", may_stop_early, {
      field<&WBGoodsLabelingItem::amount>("amount", defaulted),
      field<&WBGoodsLabelingItem::date>("date", defaulted),
      field<&WBGoodsLabelingItem::incomeId>("incomeId", optional),
      field<&WBGoodsLabelingItem::nmID>("nmID", optional),
      field<&WBGoodsLabelingItem::shkID>("shkID", optional),
      field<&WBGoodsLabelingItem::sku>("sku", optional),
      field<&WBGoodsLabelingItem::photoUrls>("photoUrls", defaulted),
  }};
  return table;
}

const json::RecordTable& WBGoodsLabelingResponse::json_table() {
  static const json::RecordTable table{"WBGoodsLabelingResponse", {
      field<&WBGoodsLabelingResponse::report>("report", defaulted),
  }};
  return table;
}

std::expected<WBGoodsLabelingResponse, json::ReadError> deserialize_wb_goods_labeling_response(
    std::string_view body) {
  return json::read<WBGoodsLabelingResponse>(body, json::Use::answer_text);
}

std::expected<WBGoodsLabelingItem, json::ReadError> deserialize_wb_goods_labeling_item(std::string_view value) {
  return json::read<WBGoodsLabelingItem>(value, json::Use::answer_text);
}

std::expected<std::vector<WBGoodsLabelingItem>, json::ReadError> read_wb_goods_labeling_item_list(
    std::string_view stored) {
  // The plain vector, in place of the answer's json::RecordList, lets one unreadable fine fail the
  // whole list, so a damaged store is not taken for a shorter one.
  return json::read<std::vector<WBGoodsLabelingItem>>(stored, json::Use::stored_data);
}

std::string write_wb_goods_labeling_item(const WBGoodsLabelingItem& item) { return write_record_text(item); }

std::string write_wb_goods_labeling_item_list(const std::vector<WBGoodsLabelingItem>& items) {
  return write_record_text(items);
}

}  // namespace quillon::market
