/*
 * Gives the key tables for the nested records of the sales-funnel answer and reads the answer in
 * one call. The nesting follows the member types: the response holds the data, the data holds the
 * product list, and each product joins its details to statistics whose tables live with the
 * statistics records. The sort order has its table here too, but belongs to the request.
 */
#include "market/records/sales_funnel/products.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& WBTag::json_table() {
  static const json::RecordTable table{"WBTag", {
      field<&WBTag::id>("id"),
      field<&WBTag::name>("name"),
  }};
  return table;
}

const json::RecordTable& WBStocksV3::json_table() {
  static const json::RecordTable table{"WBStocksV3", {
      field<&WBStocksV3::wb>("wb"),
      field<&WBStocksV3::mp>("mp"),
      field<&WBStocksV3::balanceSum>("balanceSum"),
  }};
  return table;
}

// Only the two ratings may be missing, which their optional members keep apart from a rating of 0.
// Entries without a presence mark are required, so `tags` has to be given even when it has no
// elements.
const json::RecordTable& WBProductDetails::json_table() {
  using Details = WBProductDetails;
  static const json::RecordTable table{"WBProductDetails", {
      field<&Details::nmId>("nmId"),
      field<&Details::title>("title"),
      field<&Details::vendorCode>("vendorCode"),
      field<&Details::brandName>("brandName"),
      field<&Details::subjectId>("subjectId"),
      field<&Details::subjectName>("subjectName"),
      field<&Details::tags>("tags"),
      field<&Details::productRating>("productRating", optional),
      field<&Details::feedbackRating>("feedbackRating", optional),
      field<&Details::stocks>("stocks"),
  }};
  return table;
}

// The `list_key` of this record, "product.nmId", is a path through these key texts: `product`
// here, then `nmId` in the details table. A key renamed in either table has to be changed in that
// path as well.
const json::RecordTable& WBSalesFunnelProduct::json_table() {
  static const json::RecordTable table{"WBSalesFunnelProduct", {
      field<&WBSalesFunnelProduct::product>("product"),
      field<&WBSalesFunnelProduct::statistic>("statistic"),
  }};
  return table;
}

// Faults are contained at this level, because `products` is a RecordList. If the second of three
// products lacks its `title`, the other two are kept and one is noted.
const json::RecordTable& WBSalesFunnelProductsData::json_table() {
  static const json::RecordTable table{"WBSalesFunnelProductsData", {
      field<&WBSalesFunnelProductsData::products>("products"),
  }};
  return table;
}

const json::RecordTable& WBSalesFunnelProductsResponse::json_table() {
  static const json::RecordTable table{"WBSalesFunnelProductsResponse", {
      field<&WBSalesFunnelProductsResponse::data>("data"),
  }};
  return table;
}

const json::RecordTable& WBSalesFunnelOrderBy::json_table() {
  // The member `field` hides the helper of the same name here.
  static const json::RecordTable table{"WBSalesFunnelOrderBy", {
      json::fields::field<&WBSalesFunnelOrderBy::field>("field"),
      json::fields::field<&WBSalesFunnelOrderBy::mode>("mode"),
  }};
  return table;
}

std::expected<WBSalesFunnelProductsResponse, json::ReadError> read_wb_sales_funnel_products(std::string_view body) {
  return json::read<WBSalesFunnelProductsResponse>(body, json::Use::answer_text);
}

}  // namespace quillon::market
