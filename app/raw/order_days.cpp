/*
 * Rebuilds `orders` rows from the stored sale lines, one order day at a time. sale_order_days
 * finds the days that a batch of report lines touches; rewrite_order_days takes the connection
 * once and has rewrite_order_day read, map and replace each day. The batch must be stored before
 * the rewriting starts, because the new rows come from the table and not from the batch.
 */
#include "app/raw/order_days.h"

#include <type_traits>

#include <fmt/format.h>

#include "app/analytics/store/order_writers.h"
#include "app/analytics/store/seller_column.h"
#include "app/raw/raw_to_db_mapper.h"

namespace quillon::raw {
namespace {

// The stored columns that map_sales_to_orders_by_date reads, in the order read_sale_line takes them.
constexpr std::string_view sale_columns =
    "doc_type_name, order_dt, nm_id, subject_name, quantity, retail_price_withdisc_rub, office_name, site_country, "
    "brand_name, barcode";

// A stored line as the report row the mapping reads; its other fields keep their defaults.
std::expected<analytics::FinancialReportRow, sqlite::Error> read_sale_line(const sqlite::Row& row) {
  analytics::FinancialReportRow line;
  std::expected<void, sqlite::Error> read;
  int index = 0;
  // Each call reads the next column as the type of the field it fills, so the calls below must
  // follow sale_columns exactly: a column added in only one of the two places shifts all later
  // ones. After the first error the remaining calls do nothing, so that error is the one answered.
  const auto take = [&](auto& field) {
    if (!read) return;
    auto value = row.get<std::remove_cvref_t<decltype(field)>>(index++);
    if (value) {
      field = std::move(*value);
    } else {
      read = std::unexpected(std::move(value.error()));
    }
  };
  take(line.doc_type_name);
  take(line.order_dt);
  take(line.nm_id);
  take(line.subject_name);
  take(line.quantity);
  take(line.retail_price_withdisc_rub);
  take(line.office_name);
  take(line.site_country);
  take(line.brand_name);
  take(line.barcode);
  if (!read) return std::unexpected(std::move(read.error()));
  return line;
}

}  // namespace

// The sale condition is, word for word, the WHERE of the partial index idx_fr_sale_day, which then
// finds the day's lines from its order-day column alone.
std::string stored_sales_sql(bool of_one_seller) {
  // SQLite's built-in LIKE ignores case for ASCII letters only, so for this Cyrillic prefix it
  // agrees with the exact test in sale_order_day. `?2` appears only for one seller, so the flag
  // must match the parameters that are bound.
  return fmt::format(
      "SELECT {} FROM financial_reports WHERE doc_type_name LIKE 'Продажа%' AND substr(order_dt, 1, 10) = ?1{} "
      "ORDER BY id",
      sale_columns, of_one_seller ? " AND seller_id = ?2" : "");
}

std::set<std::string> sale_order_days(std::span<const analytics::FinancialReportRow> lines) {
  std::set<std::string> days;
  for (const analytics::FinancialReportRow& line : lines) {
    // The day is a view into the line, and emplace copies it into the set. Two sales of 2024-05-14
    // leave one entry.
    if (const auto day = sale_order_day(line.doc_type_name, line.order_dt)) days.emplace(*day);
  }
  return days;
}

std::expected<std::size_t, sqlite::Error> rewrite_order_day(sqlite::Connection& connection, std::string_view day,
                                                            std::optional<std::int64_t> seller_id) {
  const analytics::SellerColumn seller{seller_id};
  const auto params = seller.bound({day});
  auto lines = connection.query_rows(stored_sales_sql(seller_id.has_value()), std::span<const sqlite::Param>(params),
                                     read_sale_line);
  if (!lines) return std::unexpected(std::move(lines.error()));
  auto by_day = map_sales_to_orders_by_date(*lines);
  // operator[] creates an empty list when no sale maps to the day. The replacement then still
  // runs, with no rows to write, and the answer is 0.
  const std::vector<analytics::OrderRow>& orders = by_day[std::string(day)];
  if (auto replaced = analytics::replace_orders_for_date(connection, day, orders, seller_id); !replaced) {
    return std::unexpected(std::move(replaced.error()));
  }
  return orders.size();
}

RewrittenOrderDays rewrite_order_days(db::Database& database, const std::set<std::string>& days) {
  RewrittenOrderDays rewritten;
  const auto held = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    for (const std::string& day : days) {
      // No seller is passed, so the day is rewritten from the sales of all sellers. A failure is
      // noted beside its day and the loop goes on.
      if (auto written = rewrite_order_day(connection, day); written) {
        rewritten.rows += *written;
      } else {
        rewritten.failed.emplace_back(day, std::move(written.error().message));
      }
    }
    return {};
  });
  // The callback answers success whatever happens to single days, so an error here comes from
  // with_connection itself, and every day is listed as failed with that one message.
  if (!held) {
    for (const std::string& day : days) rewritten.failed.emplace_back(day, held.error().message);
  }
  return rewritten;
}

}  // namespace quillon::raw
