#include "app/raw/order_days.h"

#include <fmt/format.h>

#include "app/analytics/store/order_writers.h"
#include "app/analytics/store/seller_column.h"
#include "app/raw/raw_to_db_mapper.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/record_row.h"

namespace quillon::app {

// The sale condition is, word for word, the WHERE of the partial index idx_fr_sale_day, which then
// finds the day's lines from its order-day column alone.
std::string stored_sales_sql(bool of_one_seller) {
  return fmt::format(
      "SELECT {} FROM financial_reports WHERE doc_type_name LIKE 'Продажа%' AND substr(order_dt, 1, 10) = ?1{} "
      "ORDER BY id",
      sqlite::column_list(FinancialReportRow::json_table()), of_one_seller ? " AND seller_id = ?2" : "");
}

std::set<std::string> sale_order_days(std::span<const FinancialReportRow> lines) {
  std::set<std::string> days;
  for (const FinancialReportRow& line : lines) {
    if (const auto day = sale_order_day(line.doc_type_name, line.order_dt)) days.emplace(*day);
  }
  return days;
}

std::expected<std::size_t, sqlite::Error> rewrite_order_day(sqlite::Connection& connection, std::string_view day,
                                                            std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  const auto params = seller.bound({day});
  auto lines = connection.query_rows(stored_sales_sql(seller_id.has_value()), std::span<const sqlite::Param>(params),
                                     sqlite::read_record<FinancialReportRow>);
  if (!lines) return std::unexpected(std::move(lines.error()));
  auto by_day = map_sales_to_orders_by_date(*lines);
  const std::vector<OrderRow>& orders = by_day[std::string(day)];
  if (auto replaced = replace_orders_for_date(connection, day, orders, seller_id); !replaced) {
    return std::unexpected(std::move(replaced.error()));
  }
  return orders.size();
}

RewrittenOrderDays rewrite_order_days(db::Database& database, const std::set<std::string>& days) {
  RewrittenOrderDays rewritten;
  const auto held = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    for (const std::string& day : days) {
      if (auto written = rewrite_order_day(connection, day); written) {
        rewritten.rows += *written;
      } else {
        rewritten.failed.emplace_back(day, std::move(written.error().message));
      }
    }
    return {};
  });
  if (!held) {
    for (const std::string& day : days) rewritten.failed.emplace_back(day, held.error().message);
  }
  return rewritten;
}

}  // namespace quillon::app
