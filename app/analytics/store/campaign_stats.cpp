/*
 * Stores advertising statistics and reads them back for a span of dates. Writing goes from a row
 * through its field table to numbered parameters, with an optional seller added last, and runs one
 * upsert for each row. Reading lets SQLite group and sum, then fills rows through the same field
 * table. The order of fields is therefore shared by that table, the upsert's placeholders and the
 * read's select list, and has to change in all three together.
 */
#include "app/analytics/store/campaign_stats.h"

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/analytics/store/seller_column.h"
#include "app/db/run_statement.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {

// app_type is kept out of the JSON yet holds its place as the third field, because it is still
// bound as ?3 on writing and filled from the literal 0 in the third column of list_sql. Dropping
// or moving an entry would shift the later values into their neighbours' columns.
const json::RecordTable& CampaignStatRow::json_table() {
  using namespace json::fields;
  using Row = CampaignStatRow;
  static const json::RecordTable table{"CampaignStatRow", {
      field<&Row::date>("date"),
      field<&Row::advert_id>("advert_id"),
      field<&Row::app_type>("app_type", defaulted, not_written),
      field<&Row::nm_id>("nm_id"),
      field<&Row::nm_name>("nm_name"),
      field<&Row::views>("views"),
      field<&Row::clicks>("clicks"),
      field<&Row::ctr>("ctr"),
      field<&Row::cpc>("cpc"),
      field<&Row::atbs>("atbs"),
      field<&Row::orders>("orders"),
      field<&Row::cr>("cr"),
      field<&Row::shks>("shks"),
      field<&Row::sum>("sum"),
      field<&Row::sum_price>("sum_price"),
  }};
  return table;
}

namespace {

// The fifteen fields take ?1 to ?15, so a seller is bound as ?16. seller_id is not among the
// assignments after ON CONFLICT, so a row that already exists keeps the seller it was inserted
// with.
std::string upsert_sql(const SellerColumn& seller) {
  return fmt::format(
      "INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, nm_name, views, clicks, ctr, cpc, atbs, "
      "orders, cr, shks, sum, sum_price{}) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15{}) "
      "ON CONFLICT(date, advert_id, app_type, nm_id) DO UPDATE SET nm_name = excluded.nm_name, "
      "views = excluded.views, clicks = excluded.clicks, ctr = excluded.ctr, cpc = excluded.cpc, "
      "atbs = excluded.atbs, orders = excluded.orders, cr = excluded.cr, shks = excluded.shks, "
      "sum = excluded.sum, sum_price = excluded.sum_price",
      seller.column(), seller.placeholder(16));
}

// The third column stands for `app_type`, which the sums leave behind.
constexpr std::string_view list_sql =
    "SELECT date, advert_id, 0, nm_id, nm_name, SUM(views), SUM(clicks), "
    "CASE WHEN SUM(views) > 0 THEN CAST(SUM(clicks) AS REAL) / SUM(views) * 100 ELSE 0 END, "
    "CASE WHEN SUM(clicks) > 0 THEN SUM(sum) / SUM(clicks) ELSE 0 END, "
    "SUM(atbs), SUM(orders), "
    "CASE WHEN SUM(clicks) > 0 THEN CAST(SUM(orders) AS REAL) / SUM(clicks) * 100 ELSE 0 END, "
    "SUM(shks), SUM(sum), SUM(sum_price) "
    "FROM campaign_stats WHERE date >= ?1 AND date <= ?2 "
    "GROUP BY date, advert_id, nm_id, nm_name "
    "ORDER BY date, advert_id, nm_id";

// DISTINCT is needed because a campaign can have a row for each day, app type and product.
constexpr std::string_view ids_sql =
    "SELECT DISTINCT advert_id FROM campaign_stats WHERE date >= ?1 AND date <= ?2 ORDER BY advert_id";

}  // namespace

std::expected<void, sqlite::Error> upsert_campaign_stat(sqlite::Connection& connection,
                                                        std::span<const CampaignStatRow> rows,
                                                        std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  return db::run_for_each(connection, upsert_sql(seller), rows,
                          [&](const CampaignStatRow& row) { return seller.bound(sqlite::record_params(row)); });
}

std::expected<void, sqlite::Error> upsert_campaign_stat(db::Database& database, std::span<const CampaignStatRow> rows,
                                                        std::optional<std::int64_t> seller_id) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return upsert_campaign_stat(connection, rows, seller_id); });
}

// The ratios come from the sums and are not averages: app types with 10 clicks in 100 views and 10
// in 900 give 20 / 1000 * 100 = 2. The cast to REAL keeps integer division from cutting 20 / 1000
// to 0. nm_name is a grouping key but not an ordering key, so a product stored under two names on
// one day yields two rows in no fixed order.
std::expected<std::vector<CampaignStatRow>, sqlite::Error> list_campaign_stats(sqlite::Connection& connection,
                                                                               std::string_view date_from,
                                                                               std::string_view date_to) {
  return connection.query_rows(list_sql, {date_from, date_to}, sqlite::read_record<CampaignStatRow>);
}

std::expected<std::vector<CampaignStatRow>, sqlite::Error> list_campaign_stats(db::Database& database,
                                                                               std::string_view date_from,
                                                                               std::string_view date_to) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return list_campaign_stats(connection, date_from, date_to); });
}

std::expected<std::vector<std::int64_t>, sqlite::Error> list_campaign_ids(db::Database& database,
                                                                          std::string_view date_from,
                                                                          std::string_view date_to) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(ids_sql, {date_from, date_to}, sqlite::first_column<std::int64_t>);
  });
}

}  // namespace quillon::analytics
