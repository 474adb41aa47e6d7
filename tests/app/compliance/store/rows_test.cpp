// The compliance row records: their fields are their tables' columns, and their JSON form keeps
// every key in column order with null for none.

#include "app/compliance/store/rows.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/record_table.h"
#include "tests/app/compliance/store/compliance_rows.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::compliance::test {
namespace {

// Only the column check needs a migrated database. The JSON test below is a plain TEST, since
// writing a row touches no store.
class ComplianceRows : public db::test::StoreTest {};

TEST_F(ComplianceRows, TheFieldsAreTheMigratedColumnsWithoutTheSurrogateId) {
  const struct {
    const char* table;
    const json::RecordTable& row;
  } tables[] = {
      {"wb_penalties", WbPenaltyRow::json_table()},
      {"wb_warehouse_measurements", WbWarehouseMeasurementRow::json_table()},
      {"wb_deductions", WbDeductionRow::json_table()},
      {"wb_goods_labeling", WbGoodsLabelingRow::json_table()},
      {"wb_antifraud_orders", WbAntifraudOrderRow::json_table()},
  };
  for (const auto& t : tables) {
    std::vector<std::string> fields;
    for (const auto& field : t.row.fields()) fields.emplace_back(field.key);
    // cid is the column's position, so comparing the two vectors checks names and order at once. A
    // migration that adds, renames or moves a column fails here until the row's field table
    // follows.
    EXPECT_EQ(rows(fmt::format("SELECT name FROM pragma_table_info('{}') WHERE name <> 'id' ORDER BY cid", t.table)),
              fields)
        << t.table;
  }
}

TEST(ComplianceRowJson, EveryKeyInColumnOrder) {
  // Filled by position, so the values have to stay in the order in which the record declares its
  // fields.
  const WbAntifraudOrderRow order{12, 1500.5, std::nullopt, "2024-05-06", "2024-05-12", std::nullopt, 1,
                                  "2024-05-13T10:00:00+00:00"};
  EXPECT_EQ(json::write(order).value(),
            R"({"nm_id":12,"sum":1500.5,"currency":null,"date_from":"2024-05-06","date_to":"2024-05-12",)"
            R"("raw_ref_sha":null,"seller_id":1,"synced_at":"2024-05-13T10:00:00+00:00"})");

  // The amount is set from the integer 1500 but written as 1500.0, the form of a floating-point
  // field.
  EXPECT_TRUE(json::write(labeling_row(1)).value().starts_with(R"({"amount":1500.0,"date":"2024-05-10",)"));

  auto penalty = penalty_row(5);
  // The field is text that happens to hold JSON, so the writer escapes it once more: the stored
  // a\"b comes out as a\\\"b, and the array appears as a quoted string, not as a nested array.
  penalty.photo_urls_json = R"(["https://x/1.jpg","a\"b"])";
  penalty.is_valid = true;
  EXPECT_EQ(json::write(penalty).value(),
            R"({"dim_id":5,"nm_id":105,"subject_name":null,"prc_over":null,"volume":null,"width":null,)"
            R"("length":null,"height":null,"volume_sup":null,"width_sup":null,"length_sup":null,"height_sup":null,)"
            R"("photo_urls_json":"[\"https://x/1.jpg\",\"a\\\"b\"]","dt_bonus":"2024-05-10","is_valid":true,)"
            R"("is_valid_dt":null,"reversal_amount":null,"penalty_amount":10.5,"raw_ref_sha":null,"seller_id":1,)"
            R"("synced_at":"2024-06-01T08:00:00+00:00"})");
}

}  // namespace
}  // namespace quillon::compliance::test
