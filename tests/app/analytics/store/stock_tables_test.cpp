// The article catalogue and the stock by size and warehouse: upserts, the period read, its JSON,
// and the all-or-nothing snapshot replacement.

#include "app/analytics/store/stock_tables.h"

#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/market/records/distinct_values.h"
#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {
namespace {

using Stocks = std::vector<StockSizeOfficeRow>;

// Fills the key columns and one measure and leaves the rest at the defaults of the row type.
StockSizeOfficeRow stock(std::string date, std::int64_t nm_id, std::int64_t chrt_id, std::int64_t office_id,
                         std::int64_t stock_count = 1) {
  StockSizeOfficeRow row;
  row.date = std::move(date);
  row.nm_id = nm_id;
  row.chrt_id = chrt_id;
  row.office_id = office_id;
  row.stock_count = stock_count;
  return row;
}

// Just the day of the month is kept, so rows of 2024-03-01 and 2024-04-01 both begin with "01".
// Each entry ends with a space, the last one too, and the expected texts have to end the same way.
std::string keys_of(const std::vector<StockSizeOfficeRow>& rows) {
  std::string keys;
  for (const auto& row : rows) keys += fmt::format("{}/{}/{}/{} ", row.date.substr(8), row.nm_id, row.chrt_id, row.office_id);
  return keys;
}

TEST_F(AnalyticsStoreTest, KnownSkuUpsertReplacesItsColumnsAndKeepsTheSeller) {
  // An empty list is no error and counts 0 rows.
  EXPECT_EQ(ok(upsert_known_sku(db(), std::vector<KnownSkuRow>{})), 0u);
  EXPECT_EQ(ok(upsert_known_sku(db(), std::vector<KnownSkuRow>{{1, "A", "S", "B", "V", "t1"}, {2, "C", "", "", "", "t1"}})),
            2u);
  // Changed outside the upsert, so that the 3 at the end of the first row below shows the second
  // write left the seller alone.
  run("UPDATE known_skus SET seller_id = 3 WHERE nm_id = 1");
  EXPECT_EQ(ok(upsert_known_sku(db(), std::vector<KnownSkuRow>{{1, "A2", "S2", "B2", "V2", "t2"}})), 1u);
  EXPECT_EQ(rows("SELECT * FROM known_skus ORDER BY nm_id"),
            (std::vector<std::string>{"1|A2|S2|B2|V2|t2|3", "2|C||||t1|1"}));
}

TEST_F(AnalyticsStoreTest, StockUpsertReplacesTheOtherColumnsOfItsKey) {
  ok(upsert_stock_size_office(db(), Stocks{stock("2024-03-01", 5, 50, 500, 10)}));
  const auto id = integer("SELECT id FROM stocks_sizes_offices");
  run("UPDATE stocks_sizes_offices SET seller_id = 2");

  // Every other column differs from the stored row.
  auto second = json::read<StockSizeOfficeRow>(
                    market::testing::distinct_row(StockSizeOfficeRow::json_table()).keyed, json::Use::stored_data)
                    .value();
  // The generated row is given the key of the stored one. row_kind belongs to that key as well;
  // with another value the write would add a row instead of replacing.
  second.date = "2024-03-01";
  second.nm_id = 5;
  second.chrt_id = 50;
  second.office_id = 500;
  second.row_kind = 0;
  // The first row repeats the stored key, and the other two differ from it in office or in day
  // alone. Three rows in total therefore means that one was replaced and two were added.
  ok(upsert_stock_size_office(db(), Stocks{second, stock("2024-03-01", 5, 50, 501), stock("2024-03-02", 5, 50, 500)}));

  EXPECT_EQ(integer("SELECT count(*) FROM stocks_sizes_offices"), 3);
  // The old id still exists and still has seller 2, so the row was updated in place and not
  // deleted and inserted anew.
  EXPECT_EQ(rows(fmt::format("SELECT seller_id FROM stocks_sizes_offices WHERE id = {}", id)),
            std::vector<std::string>{"2"});
  const auto listed = ok(list_stocks_sizes_offices(db(), "2024-03-01", "2024-03-01"));
  ASSERT_EQ(listed.size(), 2u);
  // Office 500 comes before 501, so the replaced row is the first. Comparing it whole catches a
  // column that the update list leaves out, since it would still show the old value.
  EXPECT_EQ(listed[0], second);
}

TEST_F(AnalyticsStoreTest, StockBatchStopsAtTheRefusedRow) {
  // Refuses the third of four rows, so there are rows on both sides of the failure.
  refuse_inserts("stocks_sizes_offices", "NEW.office_id = 3");
  const auto written = upsert_stock_size_office(
      db(), Stocks{stock("2024-03-01", 1, 1, 1), stock("2024-03-01", 1, 1, 2), stock("2024-03-01", 1, 1, 3),
                   stock("2024-03-01", 1, 1, 4)});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "refused");
  // Offices 1 and 2 stay and 4 was not reached. Unlike the snapshot replacement, the upsert does
  // not undo the rows already written.
  EXPECT_EQ(rows("SELECT office_id FROM stocks_sizes_offices ORDER BY office_id"),
            (std::vector<std::string>{"1", "2"}));
}

TEST_F(AnalyticsStoreTest, StockPeriodReadIsOrderedAndKeepsUnavailableMeasures) {
  // Written out of order, with each key column deciding some pair of neighbours in the expected
  // list. The row of 2024-03-03 lies past the end of the period.
  ok(upsert_stock_size_office(db(), Stocks{stock("2024-03-02", 1, 1, 1), stock("2024-03-01", 2, 1, 1),
                                           stock("2024-03-01", 1, 2, 1), stock("2024-03-01", 1, 1, 2),
                                           stock("2024-03-03", 1, 1, 1)}));
  // Names the key columns alone, so the measures take the defaults of the table and not those of
  // the row type.
  run("INSERT INTO stocks_sizes_offices (date, nm_id, chrt_id, office_id) VALUES ('2024-03-01', 1, 1, 1)");

  const auto listed = ok(list_stocks_sizes_offices(db(), "2024-03-01", "2024-03-02"));
  EXPECT_EQ(keys_of(listed), "01/1/1/1 01/1/1/2 01/1/2/1 01/2/1/1 02/1/1/1 ");
  // An unavailable measure reads as -1, which keeps it apart from a measured zero.
  EXPECT_EQ(listed[0].stock_count_office, -1);
  EXPECT_EQ(listed[0].buyout_percent_office, -1.0);
  EXPECT_TRUE(ok(list_stocks_sizes_offices(db(), "2024-03-02", "2024-03-01")).empty());

  const std::string text = json::write(listed[0]).value();
  EXPECT_EQ(text.substr(0, 28), R"({"date":"2024-03-01","nm_id")");
  // The last key and the closing brace fix the end of the column order, as the check before fixes
  // its start.
  EXPECT_EQ(text.substr(text.size() - 28), R"("to_client_count_office":-1})");
  // No value in this row contains a colon, so the colons count the keys. A column added to the row
  // changes the 35.
  EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 35);
}

TEST_F(AnalyticsStoreTest, SnapshotReplacementOfOneDateIsAllOrNothing) {
  ok(upsert_stock_size_office(db(), Stocks{stock("2024-03-01", 1, 1, 1), stock("2024-03-01", 1, 1, 2),
                                           stock("2024-04-01", 1, 1, 3)}));
  // The second row repeats the key of the first within the same list. The replacement reports this
  // as an error, where the upsert would overwrite the row.
  const auto duplicate = replace_stocks_sizes_offices(
      db(), "2024-04-01", Stocks{stock("2024-04-01", 1, 1, 1), stock("2024-04-01", 1, 1, 1)});
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().message,
            "UNIQUE constraint failed: stocks_sizes_offices.date, stocks_sizes_offices.nm_id, "
            "stocks_sizes_offices.chrt_id, stocks_sizes_offices.office_id, stocks_sizes_offices.row_kind");
  // The entry "01/1/1/3" is the old row of 2024-04-01. It is back, and the first of the two new
  // rows is gone.
  EXPECT_EQ(keys_of(ok(list_stocks_sizes_offices(db(), "2024-01-01", "2024-12-31"))), "01/1/1/1 01/1/1/2 01/1/1/3 ");

  // Replaces April alone; the two rows of 2024-03-01 stay as they were.
  EXPECT_EQ(ok(replace_stocks_sizes_offices(db(), "2024-04-01", Stocks{stock("2024-04-01", 9, 9, 9)})), 1u);
  EXPECT_EQ(keys_of(ok(list_stocks_sizes_offices(db(), "2024-01-01", "2024-12-31"))), "01/1/1/1 01/1/1/2 01/9/9/9 ");
  // An empty snapshot clears its date and returns 0, the number of rows written, not of those
  // removed.
  EXPECT_EQ(ok(replace_stocks_sizes_offices(db(), "2024-03-01", Stocks{})), 0u);
  EXPECT_EQ(keys_of(ok(list_stocks_sizes_offices(db(), "2024-01-01", "2024-12-31"))), "01/9/9/9 ");
}

}  // namespace
}  // namespace quillon::analytics::test
