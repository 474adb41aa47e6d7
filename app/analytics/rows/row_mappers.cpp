/*
 * Copies marketplace records field by field into rows for the stock, analytics and known SKU
 * tables. Day and update time come in as arguments, so all rows of a list can carry the same ones.
 * Stock products map directly, while the size and warehouse row runs two tables of measures that
 * fill each figure twice, once per size and once per warehouse. Analytics records keep their
 * attributes in a text map, which small lookup helpers read with a default for absent keys.
 */
#include "app/analytics/rows/row_mappers.h"

#include <cmath>

#include "core/text/decimal_text.h"
#include "core/time/calendar_day.h"
#include "core/time/pattern.h"

namespace quillon::analytics {
namespace {

using market::StockFigures;

// The thirteen measures kept per size and again per warehouse, and where each comes from.
template <class T>
struct Measure {
  // Two columns of the row and the getter that feeds both. The getter is applied once to the
  // size's figures and once to the warehouse's, so the two columns cannot come from different
  // source fields.
  T StockSizeOfficeRow::*size;
  T StockSizeOfficeRow::*office;
  T (*of)(const StockFigures&);
};

// The integer measures stand apart from the real ones below because one array holds a single
// column type. A new measure needs one entry in the array of its type and no change to the copying
// loop.
constexpr Measure<std::int64_t> count_measures[] = {
    {&StockSizeOfficeRow::orders_count, &StockSizeOfficeRow::orders_count_office,
     [](const StockFigures& f) { return f.ordersCount; }},
    {&StockSizeOfficeRow::buyout_count, &StockSizeOfficeRow::buyout_count_office,
     [](const StockFigures& f) { return f.buyoutCount; }},
    {&StockSizeOfficeRow::stock_count, &StockSizeOfficeRow::stock_count_office,
     [](const StockFigures& f) { return f.stockCount; }},
    {&StockSizeOfficeRow::sale_rate_days, &StockSizeOfficeRow::sale_rate_days_office,
     [](const StockFigures& f) { return f.saleRate.days; }},
    {&StockSizeOfficeRow::avg_stock_turnover_days, &StockSizeOfficeRow::avg_stock_turnover_days_office,
     [](const StockFigures& f) { return f.avgStockTurnover.days; }},
    {&StockSizeOfficeRow::to_client_count, &StockSizeOfficeRow::to_client_count_office,
     [](const StockFigures& f) { return f.toClientCount; }},
};

// The lost orders and lost buyouts are named counts but are stored as reals, so they belong here
// and not among the integers.
constexpr Measure<double> amount_measures[] = {
    {&StockSizeOfficeRow::orders_sum, &StockSizeOfficeRow::orders_sum_office,
     [](const StockFigures& f) { return f.ordersSum; }},
    {&StockSizeOfficeRow::buyout_sum, &StockSizeOfficeRow::buyout_sum_office,
     [](const StockFigures& f) { return f.buyoutSum; }},
    {&StockSizeOfficeRow::buyout_percent, &StockSizeOfficeRow::buyout_percent_office,
     [](const StockFigures& f) { return f.buyoutPercent; }},
    {&StockSizeOfficeRow::stock_sum, &StockSizeOfficeRow::stock_sum_office,
     [](const StockFigures& f) { return f.stockSum; }},
    {&StockSizeOfficeRow::lost_orders_count, &StockSizeOfficeRow::lost_orders_count_office,
     [](const StockFigures& f) { return f.lostOrdersCount; }},
    {&StockSizeOfficeRow::lost_buyouts_count, &StockSizeOfficeRow::lost_buyouts_count_office,
     [](const StockFigures& f) { return f.lostBuyoutsCount; }},
    {&StockSizeOfficeRow::avg_orders, &StockSizeOfficeRow::avg_orders_office,
     [](const StockFigures& f) { return f.avgOrders; }},
};

// Taking the array by reference lets the compiler deduce its length, so the loop covers an added
// entry without a count to maintain.
template <class T, std::size_t n>
void copy_measures(const Measure<T> (&measures)[n], const market::FlatSizeOfficeRecord& record,
                   StockSizeOfficeRow& row) {
  for (const Measure<T>& measure : measures) {
    row.*measure.size = measure.of(record.size_metrics);
    // The marker -1 keeps a missing warehouse block apart from a warehouse whose figure really is
    // 0. Sums over these columns have to leave it out.
    row.*measure.office = record.office_metrics ? measure.of(*record.office_metrics) : T{-1};
  }
}

std::string text_dimension(const market::AnalyticsData& record, const std::string& key,
                           std::string_view absent = {}) {
  const auto found = record.dimensions.find(key);
  return found == record.dimensions.end() ? std::string(absent) : found->second;
}

// An absent key and an unreadable text both end as 0, so a stored 0 does not prove that the record
// carried the number.
std::int64_t integer_dimension_of(const market::AnalyticsData& record, const std::string& key) {
  const auto found = record.dimensions.find(key);
  return found == record.dimensions.end() ? 0 : integer_dimension(found->second);
}

}  // namespace

StockPlanRow map_stock_product_row(const market::StockProductData& product, std::string_view day) {
  StockPlanRow row;
  row.date = day;
  row.nm_id = product.nmID;
  row.product_name = product.name;
  row.subject_name = product.subjectName;
  row.brand_name = product.brandName;
  row.vendor_code = product.vendorCode;
  row.stock_count = product.metrics.stockCount;
  row.stock_sum = product.metrics.stockSum;
  row.orders_count = product.metrics.ordersCount;
  row.orders_sum = product.metrics.ordersSum;
  row.buyout_count = product.metrics.buyoutCount;
  row.buyout_sum = product.metrics.buyoutSum;
  row.buyout_percent = product.metrics.buyoutPercent;
  return row;
}

StockSizeOfficeRow map_size_office_row(const market::FlatSizeOfficeRecord& record, std::string_view day) {
  StockSizeOfficeRow row;
  row.date = day;
  row.nm_id = record.nm_id;
  row.product_name = record.product_name;
  row.brand_name = record.brand_name;
  row.size_name = record.size_name;
  row.chrt_id = record.chrt_id;
  row.region_name = record.region_name;
  row.office_id = record.office_id;
  row.office_name = record.office_name;
  // The numeric value of the enumerator is what gets stored, so renumbering the enumeration would
  // change the meaning of rows already written.
  row.row_kind = static_cast<std::int64_t>(record.kind);
  copy_measures(count_measures, record, row);
  copy_measures(amount_measures, record, row);
  return row;
}

// The whole text has to be a number: "42" gives 42, while "42a" and an empty text give 0.
std::int64_t integer_dimension(std::string_view text) { return text::parse_decimal<std::int64_t>(text).value_or(0); }

AnalyticsRow map_analytics_row(const market::AnalyticsData& record, std::string_view business_day) {
  AnalyticsRow row;
  row.date = time::format_day(time::day_of(record.date));
  row.business_date = business_day;
  row.nm_id = integer_dimension_of(record, "nm_id");
  row.brand = text_dimension(record, "brand");
  row.vendor_code = text_dimension(record, "vendor_code");
  row.subject_name = text_dimension(record, "subject_name");
  row.subject_id = integer_dimension_of(record, "subject_id");
  // The period is part of the key on which the analytics upsert detects conflicts. A fixed default
  // lets a repeated record without a period replace its earlier row.
  row.period = text_dimension(record, "period", "selected");
  row.metric = market::analytics_metric_name(record.metric);
  // A value that is not a number would not survive the table; it is kept as 0.
  row.value = std::isfinite(record.value) ? record.value : 0.0;
  return row;
}

// Set by position: id, name, subject, brand, vendor code, update time. Several neighbours are
// texts, so swapping two of them would still compile.
KnownSkuRow map_known_sku_row(const market::StockProductData& product, std::string_view updated_at) {
  return KnownSkuRow{product.nmID, product.name, product.subjectName, product.brandName, product.vendorCode,
                     std::string(updated_at)};
}

// The offset moves the UTC instant to local time and can change the date: 22:30 UTC at three hours
// ahead is written as 01:30 of the next day.
std::string known_sku_updated_at(const time::Now& now) {
  return time::format_pattern(now.utc, time::date_time_form, now.local_offset);
}

}  // namespace quillon::analytics
