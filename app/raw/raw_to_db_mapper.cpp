/*
 * Turns marketplace records into table rows, working only on the arguments it is given. Lists of
 * keyed records go through map_keyed, which collects the rows and counts the records that gave
 * none. Sales take a second step, in which report rows become order rows grouped by the day that
 * sale_order_day finds. The day views returned here point into the caller's text and must not
 * outlive it.
 */
#include "app/raw/raw_to_db_mapper.h"

#include <type_traits>

#include "core/text/truncate.h"
#include "core/time/calendar_day.h"

namespace quillon::raw {
namespace {

constexpr std::string_view sale_prefix = "Продажа";

// The fields it reads are the columns that order_days.cpp reads back from the stored report.
analytics::OrderRow order_of_sale(const analytics::FinancialReportRow& line, std::string_view day) {
  // subject_name fills three columns: product_name, category and subject. A further field read
  // here also needs its column in order_days.cpp, or it would hold only its default when a day is
  // rewritten from stored lines.
  analytics::OrderRow row;
  row.date = day;
  row.nm_id = line.nm_id;
  row.product_name = line.subject_name;
  row.quantity = line.quantity;
  row.total_price = line.retail_price_withdisc_rub;
  row.warehouse = line.office_name;
  row.region = line.site_country;
  row.category = line.subject_name;
  row.subject = line.subject_name;
  row.brand = line.brand_name;
  row.barcode = line.barcode;
  row.order_type = "sale";
  return row;
}

// The rows `map` gives the records, each an optional row, and how many gave none.
template <class Record, class Map>
auto map_keyed(std::span<const Record> records, Map map) {
  // The row type is taken from the optional that `map` returns, so `map` must return a
  // std::optional. Three records of which one lacks its key give two rows and a count of 1.
  KeyedRows<typename std::invoke_result_t<Map, const Record&>::value_type> mapped;
  mapped.rows.reserve(records.size());
  for (const Record& record : records) mapped.add(map(record));
  return mapped;
}

analytics::CampaignStatRow campaign_stat_row(const market::CampaignStat& campaign, const std::string& date,
                                             const market::AppStat& app, const market::NmStat& nm) {
  // The values are matched to the members of CampaignStatRow by position alone. Reordering that
  // struct or inserting a member can put numbers in the wrong columns without a compile error, so
  // both must change together.
  return analytics::CampaignStatRow{
      date,   campaign.advertId, app.appType, nm.nmId, nm.name, nm.views, nm.clicks,   nm.ctr,
      nm.cpc, nm.atbs,           nm.orders,   nm.cr,   nm.shks, nm.sum,   nm.sum_price};
}

}  // namespace

std::optional<std::string_view> day_part(std::string_view date_time) {
  constexpr std::size_t day_length = 10;
  if (date_time.size() < day_length) return std::nullopt;
  // Ten bytes can end inside a multi-byte character; the truncated text is then shorter than ten
  // and no day is given. "2024-05-14T08:30:00" gives "2024-05-14". The ten bytes are not checked
  // to be a date.
  if (text::truncate_to_bytes(date_time, day_length).size() != day_length) return std::nullopt;
  return date_time.substr(0, day_length);
}

std::optional<analytics::FinancialReportRow> map_financial_row(const market::WBDetailReportItem& line) {
  if (!line.rrd_id) return std::nullopt;
  // The shared mapper works on lists, so the line is passed as a span of one; front() relies on
  // getting a row back for it.
  return analytics::detail_items_to_financial_rows(std::span(&line, 1)).front();
}

KeyedRows<analytics::FinancialReportRow> map_financial_rows(std::span<const market::WBDetailReportItem> lines) {
  return map_keyed(lines, map_financial_row);
}

std::optional<std::string_view> sale_order_day(std::string_view doc_type_name, std::string_view order_dt) {
  // Only the beginning is compared, so a longer kind that starts with this word counts as a sale
  // too.
  if (!doc_type_name.starts_with(sale_prefix)) return std::nullopt;
  return day_part(order_dt);
}

std::unordered_map<std::string, std::vector<analytics::OrderRow>> map_sales_to_orders_by_date(
    std::span<const analytics::FinancialReportRow> lines) {
  std::unordered_map<std::string, std::vector<analytics::OrderRow>> by_date;
  for (const auto& line : lines) {
    const auto day = sale_order_day(line.doc_type_name, line.order_dt);
    if (!day) continue;
    // The key is a copy, while the day itself is a view into the line. Two sales of 2024-05-14 and
    // one of 2024-05-15 give two entries with two rows and one; a day without sales has no entry.
    by_date[std::string(*day)].push_back(order_of_sale(line, *day));
  }
  return by_date;
}

std::optional<std::string_view> order_geo_day(const market::WBOrdersItem& order,
                                              std::optional<std::pair<std::string_view, std::string_view>> range) {
  if (!order.date) return std::nullopt;
  const auto day = day_part(*order.date);
  if (!day) return std::nullopt;
  // Text order equals date order for days written year first. The time must be cut off before
  // comparing: with a range ending on "2024-05-14", the full text "2024-05-14T23:59:59" would sort
  // after the end, while its day part is still inside.
  if (range && (*day < range->first || *day > range->second)) return std::nullopt;
  return day;
}

std::optional<analytics::OrderGeoRow> map_orders_geo_row(const market::WBOrdersItem& order) {
  // Only the key is checked here. Whether the date is usable is not, so the caller must have had a
  // day from order_geo_day first.
  if (!order.srid || order.srid->empty()) return std::nullopt;
  return analytics::order_geo_row(order);
}

KeyedRows<analytics::AnalyticsRow> map_analytics_rows(std::span<const market::AnalyticsData> records,
                                                      std::string_view day) {
  return map_keyed(records, [&](const market::AnalyticsData& record) -> std::optional<analytics::AnalyticsRow> {
    analytics::AnalyticsRow row = analytics::map_analytics_row(record, day);
    // The key is tested after mapping because the mapped row holds it as a number, where 0 stands
    // for a missing or unreadable one.
    if (row.nm_id == 0) return std::nullopt;
    return row;
  });
}

KeyedRows<analytics::StockPlanRow> map_stock_product_rows(std::span<const market::StockProductData> products,
                                                          std::string_view day) {
  return map_keyed(products, [&](const market::StockProductData& product) -> std::optional<analytics::StockPlanRow> {
    // The id is tested before mapping, so a product without one is counted as left out and its row
    // is never built.
    if (!market::has_product_id(product)) return std::nullopt;
    return analytics::map_stock_product_row(product, day);
  });
}

KeyedRows<analytics::KnownSkuRow> map_known_sku_rows(std::span<const market::StockProductData> products,
                                                     std::string_view updated_at) {
  return map_keyed(products, [&](const market::StockProductData& product) -> std::optional<analytics::KnownSkuRow> {
    if (!market::has_product_id(product)) return std::nullopt;
    return analytics::map_known_sku_row(product, updated_at);
  });
}

std::vector<analytics::CampaignStatRow> map_campaign_stats_rows(std::span<const market::CampaignStat> campaigns) {
  std::vector<analytics::CampaignStatRow> rows;
  for (const auto& campaign : campaigns) {
    for (const auto& day : campaign.days) {
      // A date without a usable day part becomes "" and its rows are kept, unlike in the order
      // mappers, where such a record is passed over. A day without apps, or an app without
      // products, adds no row.
      const std::string date{day_part(day.date).value_or(std::string_view{})};
      for (const auto& app : day.apps) {
        for (const auto& nm : app.nms) rows.push_back(campaign_stat_row(campaign, date, app, nm));
      }
    }
  }
  return rows;
}

std::optional<db::SupplyRow> map_supply_row(const market::WBSupply& supply) {
  // The id is dereferenced just below, so this check must stay first. Of the dates, only
  // create_date falls back to ""; the other three are handed on as they came.
  if (!supply.supplyID) return std::nullopt;
  db::SupplyRow row;
  row.wb_supply_id = *supply.supplyID;
  row.wb_preorder_id = supply.preorderID;
  row.status_id = supply.statusID;
  row.box_type_id = supply.boxTypeID;
  row.create_date = supply.createDate.value_or("");
  row.supply_date = supply.supplyDate;
  row.fact_date = supply.factDate;
  row.updated_date = supply.updatedDate;
  return row;
}

}  // namespace quillon::raw
