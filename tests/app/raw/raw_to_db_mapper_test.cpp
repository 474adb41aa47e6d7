// The mappers from decoded answers to table rows.

#include <gtest/gtest.h>

#include "app/raw/raw_to_db_mapper.h"

namespace quillon::app {
namespace {

TEST(MapFinancialRow, AbsentFieldsTakeTheColumnDefaults) {
  const FinancialReportRow row = map_financial_row({});
  EXPECT_EQ(row.report_type, 1);
  EXPECT_EQ(row.penalty, 0.0);
  EXPECT_EQ(row.srid, "");
  market::WBDetailReportItem line;
  line.report_type = 2;
  line.penalty = 12.5;
  line.srid = "s1";
  line.rrd_id = 77;
  line.doc_type_name = "Продажа";
  const FinancialReportRow filled = map_financial_row(line);
  EXPECT_EQ(filled.report_type, 2);
  EXPECT_EQ(filled.penalty, 12.5);
  EXPECT_EQ(filled.srid, "s1");
  EXPECT_EQ(filled.rrd_id, 77);
  EXPECT_EQ(filled.doc_type_name, "Продажа");
}

TEST(MapSupplyRow, NeedsASupplyIdAndLeavesWhatTheListLacksAbsent) {
  EXPECT_EQ(map_supply_row({}), std::nullopt);
  market::WBSupply supply;
  supply.supplyID = 42;
  supply.statusID = 5;
  supply.boxTypeID = 2;
  supply.factDate = "2024-05-02T10:00:00+03:00";
  supply.phone = "+7 900";
  const auto row = map_supply_row(supply);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->wb_supply_id, 42);
  EXPECT_EQ(row->wb_preorder_id, std::nullopt);
  EXPECT_EQ(row->status_id, 5);
  EXPECT_EQ(row->box_type_id, 2);
  EXPECT_EQ(row->create_date, "");
  EXPECT_EQ(row->supply_date, std::nullopt);
  EXPECT_EQ(row->fact_date, "2024-05-02T10:00:00+03:00");
  EXPECT_EQ(row->warehouse_id, std::nullopt);
  EXPECT_EQ(row->warehouse_name, "");
  EXPECT_EQ(row->acceptance_cost, std::nullopt);
  EXPECT_EQ(row->total_quantity, 0);
  EXPECT_EQ(row->notes, "");
  supply.preorderID = 9;
  EXPECT_EQ(map_supply_row(supply)->wb_preorder_id, 9);
}

}  // namespace
}  // namespace quillon::app
