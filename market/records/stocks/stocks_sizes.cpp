/*
 * Binds the by-size answer to JSON keys, reads it, and writes its inner part for storage. The same
 * office record serves both at the top level, for the product as a whole, and inside each size, so
 * a change to its table alters both places.
 */
#include "market/records/stocks/stocks_sizes.h"

#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& OfficeMetricsData::json_table() {
  static const json::RecordTable table{"OfficeMetricsData", {
      field<&OfficeMetricsData::regionName>("regionName"),
      field<&OfficeMetricsData::officeID>("officeID"),
      field<&OfficeMetricsData::officeName>("officeName"),
      field<&OfficeMetricsData::metrics>("metrics"),
  }};
  return table;
}

const json::RecordTable& SizeData::json_table() {
  static const json::RecordTable table{"SizeData", {
      field<&SizeData::name>("name"),
      field<&SizeData::chrtID>("chrtID"),
      field<&SizeData::offices>("offices", defaulted),
      field<&SizeData::metrics>("metrics"),
  }};
  return table;
}

const json::RecordTable& StocksSizesData::json_table() {
  static const json::RecordTable table{"StocksSizesData", {
      field<&StocksSizesData::offices>("offices", defaulted),
      field<&StocksSizesData::sizes>("sizes", defaulted),
  }};
  return table;
}

const json::RecordTable& StocksSizesResponse::json_table() {
  static const json::RecordTable table{"StocksSizesResponse", {field<&StocksSizesResponse::data>("data")}};
  return table;
}

// The target is not an optional, so unlike the products page a null body is given no meaning of
// its own here.
std::expected<StocksSizesResponse, json::ReadError> read_stocks_sizes_response(std::string_view body) {
  return json::read<StocksSizesResponse>(body, json::Use::answer_text);
}

// Takes the inner data, not the response, so the text starts at the two lists without the `data`
// wrapper.
std::string write_stocks_sizes_data(const StocksSizesData& data) { return write_record_text(data); }

}  // namespace quillon::market
