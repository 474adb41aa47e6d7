#include "app/analytics/store/financial_reports.h"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/db/run_statement.h"
#include "core/json/record_table.h"

namespace quillon::app {
namespace {

// What a repeated line may change; the rest stays as the line was first stored.
const std::vector<std::string_view> updated_columns = {
    "rr_dt",         "nm_id",        "doc_type_name",      "supplier_oper_name",    "quantity",
    "retail_amount", "ppvz_for_pay", "delivery_rub",       "rebill_logistic_cost",  "acquiring_fee",
    "storage_fee",   "acceptance",   "penalty",            "additional_payment",    "deduction",
    "ppvz_sales_commission",         "country_name",       "oblast_okrug_name",     "region_name",
};

const std::string& upsert_sql() {
  static const std::string sql = [] {
    const json::RecordTable& table = FinancialReportRow::json_table();
    return fmt::format("INSERT INTO financial_reports ({}) VALUES ({}) ON CONFLICT(rrd_id) DO UPDATE SET {}",
                       sqlite::column_list(table), sqlite::numbered_placeholders(table.fields().size()),
                       sqlite::excluded_assignments(updated_columns));
  }();
  return sql;
}

}  // namespace

std::expected<void, sqlite::Error> insert_financial_report_rows(sqlite::Connection& connection,
                                                                std::span<const FinancialReportRow> rows) {
  return db::run_for_each(connection, upsert_sql(), rows, sqlite::record_params<FinancialReportRow>);
}

std::expected<void, sqlite::Error> insert_financial_report_rows(db::Database& database,
                                                                std::span<const FinancialReportRow> rows) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return insert_financial_report_rows(connection, rows); });
}

}  // namespace quillon::app
