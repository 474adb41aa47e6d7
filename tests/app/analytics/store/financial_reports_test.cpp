// The finance table's upsert: which columns a repeated report line may change.

#include "app/analytics/store/financial_reports.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "core/sqlite/record_params.h"
#include "core/json/json.h"
#include "core/sqlite/record_row.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/market/records/distinct_values.h"

namespace quillon::analytics::test {
namespace {

// The test inserts one report line twice with different contents and finds out by comparison which
// columns the second insert changed. This helper turns a row into a map from column name to value
// by way of JSON, so all columns can be walked without naming each in code. The stored row, the
// first line and the second are then held against each other column by column.
json::Value::Object fields_of(const FinancialReportRow& row) {
  return *json::read<json::Value>(json::write(row).value(), json::Use::stored_data).value().get_if<json::Value::Object>();
}

TEST_F(AnalyticsStoreTest, RepeatedReportLineChangesExactlyItsNineteenColumns) {
  // Every field of the second line differs from the first.
  auto first = json::read<FinancialReportRow>(
                   market::testing::distinct_row(FinancialReportRow::json_table()).keyed, json::Use::stored_data)
                   .value();
  // Both lines need the same id, or the second insert would add a row of its own and change
  // nothing.
  first.rrd_id = 77;
  // Apart from the id this line keeps its defaults, so an overwritten column shows as one that
  // went back to its default.
  FinancialReportRow second;
  second.rrd_id = 77;
  ok(insert_financial_report_rows(db(), std::vector<FinancialReportRow>{first}));
  ok(insert_financial_report_rows(db(), std::vector<FinancialReportRow>{second}));

  // Selects every column of the record from the table, with the column list taken from the same
  // description that the row type uses.
  const auto stored = ok(db().with_connection([](sqlite::Connection& connection) {
    return connection.query_rows(fmt::format("SELECT {} FROM financial_reports", sqlite::column_list(FinancialReportRow::json_table())),
                                 {}, sqlite::read_record<FinancialReportRow>);
  }));
  ASSERT_EQ(stored.size(), 1u);
  const auto was = fields_of(first);
  const auto now = fields_of(stored[0]);
  const auto given = fields_of(second);
  // A column added to the record breaks this count, which forces a decision on whether a repeated
  // line may change it.
  ASSERT_EQ(now.size(), 50u);
  std::set<std::string> changed;
  for (const auto& [column, value] : now) {
    if (value == was.at(column)) continue;
    changed.insert(column);
    // A changed column must hold exactly the second line's value, not a mixture such as the sum of
    // both.
    EXPECT_EQ(value, given.at(column)) << column;
  }
  // Comparing whole sets catches a column too many as well as one missing. The other 31 of the 50
  // columns, the id among them, keep what the first insert stored.
  EXPECT_EQ(changed, (std::set<std::string>{"rr_dt", "nm_id", "doc_type_name", "supplier_oper_name", "quantity",
                                            "retail_amount", "ppvz_for_pay", "delivery_rub", "rebill_logistic_cost",
                                            "acquiring_fee", "storage_fee", "acceptance", "penalty",
                                            "additional_payment", "deduction", "ppvz_sales_commission",
                                            "country_name", "oblast_okrug_name", "region_name"}));
  EXPECT_EQ(stored[0].office_name, first.office_name);
  EXPECT_EQ(stored[0].srid, first.srid);
  EXPECT_EQ(stored[0].report_type, first.report_type);
}

}  // namespace
}  // namespace quillon::analytics::test
