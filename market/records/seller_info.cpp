/*
 * Reads the seller-information answer into a record of three texts, using a key table that lets
 * each of them be left out.
 */
#include "market/records/seller_info.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

const json::RecordTable& WBSellerInfo::json_table() {
  using namespace json::fields;
  // With every key defaulted, an empty object reads successfully as three empty texts, so success
  // does not show that a name was given.
  static const json::RecordTable table{"WBSellerInfo", {
      field<&WBSellerInfo::name>("name", defaulted),
      field<&WBSellerInfo::sid>("sid", defaulted),
      field<&WBSellerInfo::tradeMark>("tradeMark", defaulted),
  }};
  return table;
}

std::expected<WBSellerInfo, json::ReadError> read_wb_seller_info(std::string_view body) {
  return json::read<WBSellerInfo>(body, json::Use::answer_text);
}

}  // namespace quillon::market
