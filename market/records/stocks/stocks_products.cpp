/*
 * Binds the products answer and its nested records to JSON keys, and reads and writes the two
 * shapes they travel in. An answer body goes through the nested response, data and product tables,
 * while the stored text is a bare product list that uses the product table alone. Each table is a
 * function-local static, built on the first call and shared from then on.
 */
#include "market/records/stocks/stocks_products.h"

#include <optional>

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& StockProductData::json_table() {
  static const json::RecordTable table{"StockProductData", {
      field<&StockProductData::nmID>("nmID"),
      field<&StockProductData::isDeleted>("isDeleted"),
      field<&StockProductData::subjectName>("subjectName"),
      field<&StockProductData::name>("name"),
      field<&StockProductData::vendorCode>("vendorCode"),
      field<&StockProductData::brandName>("brandName"),
      field<&StockProductData::mainPhoto>("mainPhoto"),
      field<&StockProductData::hasSizes>("hasSizes"),
      field<&StockProductData::metrics>("metrics"),
  }};
  return table;
}

const json::RecordTable& StocksProductsData::json_table() {
  static const json::RecordTable table{"StocksProductsData", {field<&StocksProductsData::items>("items")}};
  return table;
}

const json::RecordTable& StocksProductsResponse::json_table() {
  static const json::RecordTable table{"StocksProductsResponse", {field<&StocksProductsResponse::data>("data")}};
  return table;
}

std::expected<StocksProductsResponse, json::ReadError> read_stocks_products_response(std::string_view body) {
  // The marketplace may answer null: a page without products.
  auto read = json::read<std::optional<StocksProductsResponse>>(body, json::Use::answer_text);
  if (!read) return std::unexpected(std::move(read.error()));
  // Null leaves the optional empty, and value_or then gives a default response whose item list is
  // empty, so callers see null as a successful page with zero products.
  return std::move(*read).value_or(StocksProductsResponse{});
}

std::expected<std::vector<StockProductData>, json::ReadError> read_stored_stock_product_data_list(
    std::string_view stored) {
  // Read as stored_data into a plain vector, which, unlike RecordList, has no place to note
  // elements left out.
  return json::read<std::vector<StockProductData>>(stored, json::Use::stored_data);
}

std::string write_stock_product_data_list(const std::vector<StockProductData>& products) {
  return write_record_text(products);
}

}  // namespace quillon::market
