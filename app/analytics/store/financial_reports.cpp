/*
 * Writes realization report lines with one upsert for each row. The statement is built from the
 * row type's own field table, so the column list, the placeholders and the bound values follow one
 * order of fields, while a separate list names the columns that a repeated rrd_id overwrites. Both
 * entry points meet in the connection overload, which adds the seller as the last parameter.
 */
#include "app/analytics/store/financial_reports.h"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/analytics/store/seller_column.h"
#include "app/db/run_statement.h"
#include "core/json/record_table.h"

namespace quillon::analytics {
namespace {

// What a repeated line may change; the rest stays as the line was first stored.
const std::vector<std::string_view> updated_columns = {
    "rr_dt",         "nm_id",        "doc_type_name",      "supplier_oper_name",    "quantity",
    "retail_amount", "ppvz_for_pay", "delivery_rub",       "rebill_logistic_cost",  "acquiring_fee",
    "storage_fee",   "acceptance",   "penalty",            "additional_payment",    "deduction",
    "ppvz_sales_commission",         "country_name",       "oblast_okrug_name",     "region_name",
};

// With 50 fields the placeholders run from ?1 to ?50 and a seller takes ?51. A column added to the
// field table is inserted without a change here, but a stored line takes its new value only once
// updated_columns names it too. seller_id is not named there, so it stays as first stored.
std::string upsert_sql(const SellerColumn& seller) {
  const json::RecordTable& table = FinancialReportRow::json_table();
  const std::size_t columns = table.fields().size();
  return fmt::format("INSERT INTO financial_reports ({}{}) VALUES ({}{}) ON CONFLICT(rrd_id) DO UPDATE SET {}",
                     sqlite::column_list(table), seller.column(), sqlite::numbered_placeholders(columns),
                     seller.placeholder(columns + 1), sqlite::excluded_assignments(updated_columns));
}

}  // namespace

std::expected<void, sqlite::Error> insert_financial_report_rows(sqlite::Connection& connection,
                                                                std::span<const FinancialReportRow> rows,
                                                                std::optional<std::int64_t> seller_id) {
  const SellerColumn seller{seller_id};
  return db::run_for_each(connection, upsert_sql(seller), rows,
                          [&](const FinancialReportRow& row) { return seller.bound(sqlite::record_params(row)); });
}

std::expected<void, sqlite::Error> insert_financial_report_rows(db::Database& database,
                                                                std::span<const FinancialReportRow> rows,
                                                                std::optional<std::int64_t> seller_id) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return insert_financial_report_rows(connection, rows, seller_id); });
}

}  // namespace quillon::analytics
