/*
 * Builds the key tables for the metrics blocks of the stocks reports and moves a product's block
 * in and out of JSON. Eighteen figures live in a common base struct, and one template lists them
 * for each derived record and appends that record's own keys. The product, size and office tables
 * differ only in what they append and in whether the three spans may be missing. Reading and
 * writing a product's block rest on the same table, so a changed key affects both directions.
 */
#include "market/records/stocks/stock_metrics.h"

#include <utility>

#include "core/json/json.h"
#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {
namespace {

using namespace json::fields;

// The shared figures of `Metrics`, then its own fields. `spans` is the presence of the three spans.
template <class Metrics>
std::vector<json::Field> figures_then(json::Presence spans, std::vector<json::Field> own) {
  // `Metrics` is passed explicitly because a pointer such as &StockFigures::ordersCount has the
  // base class's type and does not reveal which derived record the table is for.
  std::vector<json::Field> fields{
      field<&StockFigures::ordersCount, Metrics>("ordersCount"),
      field<&StockFigures::ordersSum, Metrics>("ordersSum"),
      field<&StockFigures::avgOrders, Metrics>("avgOrders"),
      field<&StockFigures::avgOrdersByMonth, Metrics>("avgOrdersByMonth", defaulted),
      field<&StockFigures::buyoutCount, Metrics>("buyoutCount"),
      field<&StockFigures::buyoutSum, Metrics>("buyoutSum"),
      field<&StockFigures::buyoutPercent, Metrics>("buyoutPercent"),
      field<&StockFigures::stockCount, Metrics>("stockCount"),
      field<&StockFigures::stockSum, Metrics>("stockSum"),
      field<&StockFigures::saleRate, Metrics>("saleRate", spans),
      field<&StockFigures::avgStockTurnover, Metrics>("avgStockTurnover", spans),
      field<&StockFigures::toClientCount, Metrics>("toClientCount"),
      field<&StockFigures::fromClientCount, Metrics>("fromClientCount"),
      field<&StockFigures::officeMissingTime, Metrics>("officeMissingTime", spans),
      field<&StockFigures::lostOrdersCount, Metrics>("lostOrdersCount"),
      field<&StockFigures::lostOrdersSum, Metrics>("lostOrdersSum"),
      field<&StockFigures::lostBuyoutsCount, Metrics>("lostBuyoutsCount"),
      field<&StockFigures::lostBuyoutsSum, Metrics>("lostBuyoutsSum"),
  };
  // The own fields go after the shared ones, which keeps the table in declaration order, base
  // members first. Products end with 18 + 2 = 20 entries, sizes with 19 and offices with 18. `own`
  // is a by-value parameter, so its elements can be moved from.
  for (json::Field& own_field : own) fields.push_back(std::move(own_field));
  return fields;
}

}  // namespace

// Both keys are required inside a span, even where the span itself may be missing: a size without
// `saleRate` gets 0 days 0 hours, but a `saleRate` holding only `days` does not read.
const json::RecordTable& DurationData::json_table() {
  static const json::RecordTable table{"DurationData", {
      field<&DurationData::days>("days"),
      field<&DurationData::hours>("hours"),
  }};
  return table;
}

const json::RecordTable& MonthlyAverageOrders::json_table() {
  static const json::RecordTable table{"MonthlyAverageOrders", {
      field<&MonthlyAverageOrders::start>("start"),
      field<&MonthlyAverageOrders::end>("end"),
      field<&MonthlyAverageOrders::value>("value"),
  }};
  return table;
}

const json::RecordTable& PriceRange::json_table() {
  static const json::RecordTable table{"PriceRange", {
      field<&PriceRange::minPrice>("minPrice"),
      field<&PriceRange::maxPrice>("maxPrice"),
  }};
  return table;
}

const json::RecordTable& ProductMetrics::json_table() {
  static const json::RecordTable table{"ProductMetrics", figures_then<ProductMetrics>(required, {
      field<&ProductMetrics::currentPrice>("currentPrice"),
      field<&ProductMetrics::availability>("availability"),
  })};
  return table;
}

// `defaulted` applies to the three spans only; the other shared figures keep the presence set in
// the template. A missing price stays none instead of becoming a range from 0 to 0.
const json::RecordTable& SizeMetrics::json_table() {
  static const json::RecordTable table{"SizeMetrics", figures_then<SizeMetrics>(defaulted, {
      field<&SizeMetrics::currentPrice>("currentPrice", optional),
  })};
  return table;
}

const json::RecordTable& OfficeMetrics::json_table() {
  // The empty braces make an empty vector, so the appending loop runs zero times and the table is
  // just the shared figures.
  static const json::RecordTable table{"OfficeMetrics", figures_then<OfficeMetrics>(required, {})};
  return table;
}

bool read_product_metrics(json::Reader& reader, ProductMetrics& metrics) {
  return read_record_at(reader, metrics);
}

// The result has to be checked, since it is the only sign this function gives of a failed write.
bool write_product_metrics(json::Writer& writer, const ProductMetrics& metrics) {
  return json::write_value(writer, metrics);
}

}  // namespace quillon::market
