#pragma once
// The pure mappers from decoded marketplace records to table rows, shared by the interval
// synchronisation (fresh answers) and materialisation (answers read back from the raw store), so
// that both write identical rows, and the keyed mapping of the article refresh. They touch neither
// database nor files and never fail: an absent text is "", an absent number 0, and a record that
// lacks what its row needs gives no row.
//
// A record that lacks the key its row is stored under (a finance line without `rrd_id`, an order
// without srid, a product whose id is 0) gives no row rather than one under an invented key: such
// rows would merge with each other and stay beside the real rows once the key comes. The lists
// count them, so that a run can say so.
//
// `map_analytics_row` and `map_stock_product_row` are the analytics store's own steps
// (app/analytics/rows/row_mappers.h): the sync day or the stored answer's "date" parameter is
// their day.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/analytics/financial_report_row.h"
#include "app/analytics/rows/order_geo_rows.h"
#include "app/analytics/rows/row_mappers.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/order_writers.h"
#include "app/db/supplies.h"
#include "market/records/advertising/full_stats.h"
#include "market/records/analytics_data.h"
#include "market/records/finance/detail_report_item.h"
#include "market/records/orders_item.h"
#include "market/records/stocks/stocks_products.h"
#include "market/records/supplies/supply.h"

namespace quillon::raw {

// The rows of a list of records, in the records' order, and how many records gave none for
// lacking their key.
template <class Row>
struct KeyedRows {
  std::vector<Row> rows;
  std::size_t left_out_without_key = 0;

  // Keeps a record's row, or counts a record that gave none.
  void add(std::optional<Row> row) {
    if (row) {
      rows.push_back(std::move(*row));
    } else {
      ++left_out_without_key;
    }
  }
};

// Every used field by its own name; an absent `report_type` is 1, a line of the main report. None
// without `rrd_id`.
std::optional<analytics::FinancialReportRow> map_financial_row(const market::WBDetailReportItem& line);
KeyedRows<analytics::FinancialReportRow> map_financial_rows(std::span<const market::WBDetailReportItem> lines);

// The order day of a sale line (its kind begins with "Продажа") with an order date: the date's
// day part; none for another line, or when the day would end inside a character.
std::optional<std::string_view> sale_order_day(std::string_view doc_type_name, std::string_view order_dt);

// The sale lines with an order day as `orders` rows grouped by that day, in the lines' order within
// a day; the order of the days is unspecified. The lines are report rows as mapped or as stored.
std::unordered_map<std::string, std::vector<analytics::OrderRow>> map_sales_to_orders_by_date(
    std::span<const analytics::FinancialReportRow> lines);

// The day of the order's `orders_geo` row: the day part of its date; none without a usable one or,
// when a range (from, to) is given, with a day outside it, both ends included and compared as text.
// The day is a view of the order's date.
std::optional<std::string_view> order_geo_day(
    const market::WBOrdersItem& order,
    std::optional<std::pair<std::string_view, std::string_view>> range = std::nullopt);

// The order's `orders_geo` row (order_geo_row) for an order of a usable day (order_geo_day); none
// without srid (absent or empty).
std::optional<analytics::OrderGeoRow> map_orders_geo_row(const market::WBOrdersItem& order);

// The analytics rows of `day` (map_analytics_row); a record whose "nm_id" reads as 0 (absent, 0 or
// no number) names no product and gives none.
KeyedRows<analytics::AnalyticsRow> map_analytics_rows(std::span<const market::AnalyticsData> records,
                                                      std::string_view day);

// The stock rows of `day` (map_stock_product_row); a product without its id gives none.
KeyedRows<analytics::StockPlanRow> map_stock_product_rows(std::span<const market::StockProductData> products,
                                                          std::string_view day);

// The `known_skus` rows of the products (map_known_sku_row), all updated at `updated_at`; a product
// without its id gives none.
KeyedRows<analytics::KnownSkuRow> map_known_sku_rows(std::span<const market::StockProductData> products,
                                                     std::string_view updated_at);

// One row per product of every app type of every day of every campaign, in answer order, dated by
// the day's date as the answer writes it (its first ten characters).
std::vector<analytics::CampaignStatRow> map_campaign_stats_rows(std::span<const market::CampaignStat> campaigns);

// None without `supplyID`. The list answer carries no warehouses, acceptance cost or quantity:
// those stay absent (or "" and 0) so that the supplies writer keeps the stored ones.
std::optional<db::SupplyRow> map_supply_row(const market::WBSupply& supply);

// The day part of a marketplace date-time text: its first ten bytes, none when it is shorter or
// they end inside a character.
std::optional<std::string_view> day_part(std::string_view date_time);

}  // namespace quillon::raw
