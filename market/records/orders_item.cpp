/*
 * Maps order lines to and from JSON through one field table that serves the marketplace's answer,
 * the stored list and the writer alike. The two readers differ in how they treat the text and in
 * the container they fill, while the writer produces the form that the stored reader takes back.
 */
#include "market/records/orders_item.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

const json::RecordTable& WBOrdersItem::json_table() {
  using namespace json::fields;
  // The array form has no keys, so values are matched by position: an array of 2 values sets date
  // and lastChangeDate and leaves the rest none. A key inserted midway would shift all later ones.
  static const json::RecordTable table{"WBOrdersItem", may_stop_early, {
      field<&WBOrdersItem::date>("date", optional),
      field<&WBOrdersItem::lastChangeDate>("lastChangeDate", optional),
      field<&WBOrdersItem::warehouseName>("warehouseName", optional),
      field<&WBOrdersItem::warehouseType>("warehouseType", optional),
      field<&WBOrdersItem::countryName>("countryName", optional),
      field<&WBOrdersItem::oblastOkrugName>("oblastOkrugName", optional),
      field<&WBOrdersItem::regionName>("regionName", optional),
      field<&WBOrdersItem::supplierArticle>("supplierArticle", optional),
      field<&WBOrdersItem::nmId>("nmId", optional),
      field<&WBOrdersItem::barcode>("barcode", optional),
      field<&WBOrdersItem::category>("category", optional),
      field<&WBOrdersItem::subject>("subject", optional),
      field<&WBOrdersItem::brand>("brand", optional),
      field<&WBOrdersItem::techSize>("techSize", optional),
      field<&WBOrdersItem::totalPrice>("totalPrice", optional),
      field<&WBOrdersItem::discountPercent>("discountPercent", optional),
      field<&WBOrdersItem::spp>("spp", optional),
      field<&WBOrdersItem::finishedPrice>("finishedPrice", optional),
      field<&WBOrdersItem::priceWithDisc>("priceWithDisc", optional),
      field<&WBOrdersItem::isCancel>("isCancel", optional),
      field<&WBOrdersItem::cancelDate>("cancelDate", optional),
      field<&WBOrdersItem::sticker>("sticker", optional),
      field<&WBOrdersItem::gNumber>("gNumber", optional),
      field<&WBOrdersItem::srid>("srid", optional),
  }};
  return table;
}

std::expected<json::RecordList<WBOrdersItem>, json::ReadError> read_wb_orders_items(std::string_view body) {
  return json::read<json::RecordList<WBOrdersItem>>(body, json::Use::answer_text);
}

// Returns a plain vector, which has no place for notes about left-out orders, unlike the list read
// from an answer.
std::expected<std::vector<WBOrdersItem>, json::ReadError> read_stored_wb_orders_items(
    std::string_view stored) {
  return json::read<std::vector<WBOrdersItem>>(stored, json::Use::stored_data);
}

std::string write_wb_orders_items(const std::vector<WBOrdersItem>& items) {
  return write_record_text(items);
}

}  // namespace quillon::market
