/*
 * Checks how lines of the detail report, read from JSON, become rows of the financial report
 * table. Lines go through detail_items_to_financial_rows, and the results are mostly written back
 * to JSON so that a test can look columns up by key. The column list below is shared by the tests:
 * it gives the expected number of columns, their names and their order. The cases cover the
 * defaults of an empty line, values carried over unchanged, and the pairing of each column with
 * its source field.
 */
#include "app/analytics/financial_report_row.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/market/records/distinct_values.h"

namespace quillon::analytics {
namespace {

using market::WBDetailReportItem;

// The 50 columns, each fed by the line's field of the same name.
constexpr std::string_view columns[] = {
    "realizationreport_id", "rrd_id", "rr_dt", "nm_id", "subject_name", "brand_name", "sa_name", "barcode",
    "ts_name", "doc_type_name", "supplier_oper_name", "bonus_type_name", "order_dt", "sale_dt", "quantity",
    "delivery_amount", "return_amount", "retail_price", "retail_amount", "retail_price_withdisc_rub",
    "sale_percent", "product_discount_for_report", "ppvz_spp_prc", "ppvz_for_pay", "commission_percent",
    "ppvz_kvw_prc_base", "ppvz_kvw_prc", "ppvz_sales_commission", "ppvz_vw", "ppvz_vw_nds", "ppvz_reward",
    "delivery_rub", "rebill_logistic_cost", "dlv_prc", "acquiring_fee", "acquiring_percent", "storage_fee",
    "acceptance", "penalty", "additional_payment", "deduction", "office_name", "site_country", "country_name",
    "oblast_okrug_name", "region_name", "srid", "report_type", "cashback_amount", "cashback_discount",
};

// Writing the record and reading it back as a generic object gives access by column name. The
// record must serialise to a JSON object, because the pointer is dereferenced without a check.
json::Value::Object fields_of(const auto& record) {
  json::Value value = json::read<json::Value>(json::write(record).value(), json::Use::stored_data).value();
  return *value.get_if<json::Value::Object>();
}

WBDetailReportItem line_of(std::string_view text) {
  return json::read<WBDetailReportItem>(text, json::Use::stored_data).value();
}

TEST(FinancialReportRow, AbsentFieldsTakeTheColumnDefaults) {
  EXPECT_TRUE(detail_items_to_financial_rows({}).empty());

  // One line with none of its fields set, so whatever the row holds is a default.
  const auto rows = detail_items_to_financial_rows(std::vector<WBDetailReportItem>(1));
  ASSERT_EQ(rows.size(), 1u);
  const auto row = fields_of(rows[0]);
  ASSERT_EQ(row.size(), std::size(columns));
  int texts = 0;
  for (const auto& [column, value] : row) {
    if (const auto* text = value.get_if<std::string>()) {
      EXPECT_EQ(*text, "") << column;
      ++texts;
    } else if (const auto* integer = value.get_if<std::int64_t>()) {
      // report_type is the one integer that does not default to 0: a line that names no type
      // counts as type 1.
      EXPECT_EQ(*integer, column == "report_type" ? 1 : 0) << column;
    } else {
      EXPECT_EQ(value, json::Value(0.0)) << column;
    }
  }
  // The count catches a text column that has turned into a number, which would otherwise pass as a
  // zero in the other branches.
  EXPECT_EQ(texts, 17);
}

TEST(FinancialReportRow, ValuesAreCopiedWhole) {
  const std::vector<WBDetailReportItem> lines = {
      line_of(R"({"report_type":2,"rr_dt":"2024-05-01 10:00:00","rrd_id":7,"retail_amount":-1.5,)"
              R"("ppvz_for_pay":-376.99,"deduction":-6354,"subject_name":""})"),
      line_of(R"({"rrd_id":7,"srv_dbs":true,"gi_id":5,"suppliercontract_code":{"a":[1]}})"),
  };
  const auto copy = lines;
  const auto rows = detail_items_to_financial_rows(lines);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].report_type, 2);
  EXPECT_EQ(rows[0].rr_dt, "2024-05-01 10:00:00");
  EXPECT_EQ(rows[0].retail_amount, -1.5);
  EXPECT_EQ(rows[0].ppvz_for_pay, -376.99);
  EXPECT_EQ(rows[0].deduction, -6354.0);
  EXPECT_EQ(rows[1].rrd_id, 7);  // the same id twice gives two rows
  EXPECT_EQ(rows[1].report_type, 1);

  // Fields that feed no column change nothing.
  auto untouched = fields_of(rows[1]);
  // Once the one column this line did feed is reset, its row must equal that of an empty line. The
  // extra members of the line have then left no trace.
  untouched["rrd_id"] = std::int64_t{0};
  EXPECT_EQ(untouched, fields_of(detail_items_to_financial_rows(std::vector<WBDetailReportItem>(1))[0]));
  EXPECT_EQ(lines, copy);
}

TEST(FinancialReportRow, EveryColumnTakesTheLineFieldOfItsName) {
  // Every field gets a value of its own, so two columns fed from each other's field would show up,
  // which equal values would hide.
  const auto distinct = market::testing::distinct_row(WBDetailReportItem::json_table());
  const auto line = line_of(distinct.positional);
  const auto row = fields_of(detail_items_to_financial_rows({&line, 1})[0]);
  for (const auto column : columns) {
    EXPECT_EQ(row.at(std::string(column)), distinct.by_key.at(std::string(column))) << column;
  }
  const auto table = FinancialReportRow::json_table().fields();
  ASSERT_EQ(table.size(), std::size(columns));
  // The order of the keys is compared too, not just their presence.
  for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].key, columns[i]);
}

}  // namespace
}  // namespace quillon::analytics
