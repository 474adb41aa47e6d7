#pragma once
// The goods-labelling answer (GET /api/v1/analytics/goods-labeling): fines for goods supplied
// without the required labelling. The compliance sync maps the list into its table and keeps it as
// the stored list "wb_goods_labeling", which the materialisation reads back. An answer's fine that
// does not read is left out of it and noted; a stored list is read whole; any other fault is one
// error.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::market {

struct WBGoodsLabelingItem {
  double amount = 0;  // the fine in roubles; 0 when left out
  std::string date;   // as received; empty when left out
  std::optional<std::int64_t> incomeId;
  std::optional<std::int64_t> nmID;  // spelled with a capital D here
  std::optional<std::int64_t> shkID;
  std::optional<std::string> sku;
  std::vector<std::string> photoUrls;  // absent reads as empty; null fails

  bool operator==(const WBGoodsLabelingItem&) const = default;
  static constexpr std::string_view list_key = "nmID";
  static const json::RecordTable& json_table();
};

struct WBGoodsLabelingResponse {
  json::RecordList<WBGoodsLabelingItem> report;  // absent reads as empty; null fails

  static const json::RecordTable& json_table();
};

// An answer body.
std::expected<WBGoodsLabelingResponse, json::ReadError> deserialize_wb_goods_labeling_response(
    std::string_view body);
// One fine of an answer (object or array form).
std::expected<WBGoodsLabelingItem, json::ReadError> deserialize_wb_goods_labeling_item(std::string_view value);
// A stored "wb_goods_labeling" list: its texts must be valid UTF-8.
std::expected<std::vector<WBGoodsLabelingItem>, json::ReadError> read_wb_goods_labeling_item_list(
    std::string_view stored);

// All seven keys in declaration order, a none as null; the same records always give the same text.
std::string write_wb_goods_labeling_item(const WBGoodsLabelingItem& item);
std::string write_wb_goods_labeling_item_list(const std::vector<WBGoodsLabelingItem>& items);

}  // namespace quillon::market
