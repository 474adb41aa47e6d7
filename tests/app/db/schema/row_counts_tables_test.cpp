// The row counts kept by triggers, and the funnel's sums with them: after inserts, upserts, deletes
// and moves of the counted tables' rows, and made at the open that finds them missing, owed until
// the rows are counted a part at a time, they equal what a grouping of the rows gives (the keys of a business day each once, however
// many fetches hold it; the sums of each key's value at its latest fetch; a campaign's product of a
// day once, however many placements hold it); a table emptied at once takes its counts with it.

#include "app/db/schema/row_counts_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/db/open.h"
#include "app/db/owed_row_counts.h"
#include "app/db/schema/init_schema.h"
#include "tests/app/db/db_test_support.h"

namespace quillon::db::test {
namespace {

std::vector<std::string> kept(Database& database) {
  auto found = rows(database, "SELECT 'sso', date, rows FROM stock_size_day_rows ORDER BY date");
  for (const std::string& row : rows(database, "SELECT 'sp', date, rows FROM stock_product_day_rows ORDER BY date")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'cs', date, groups FROM campaign_day_groups ORDER BY date")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'days', business_date, date, rows FROM analytics_fetch_days ORDER BY 2, 3")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'keys', business_date, keys FROM analytics_day_keys ORDER BY 2")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'sums', period, business_date, metric, keys, total "
                                               "FROM analytics_day_sums ORDER BY 2, 3, 4")) {
    found.push_back(row);
  }
  return found;
}

std::vector<std::string> grouped(Database& database) {
  auto found = rows(database, "SELECT 'sso', date, count(*) FROM stocks_sizes_offices GROUP BY date ORDER BY date");
  for (const std::string& row : rows(database, "SELECT 'sp', date, count(*) FROM stocks_products GROUP BY date ORDER BY date")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'cs', date, count(*) FROM (SELECT DISTINCT date, advert_id, nm_id, "
                                               "nm_name FROM campaign_stats) GROUP BY date ORDER BY date")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'days', business_date, date, count(*) FROM analytics GROUP BY 2, 3 ORDER BY 2, 3")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'keys', business_date, count(*) FROM (SELECT DISTINCT business_date, "
                                               "nm_id, period, metric FROM analytics) GROUP BY 1, 2 ORDER BY 2")) {
    found.push_back(row);
  }
  for (const std::string& row : rows(database, "SELECT 'sums', a.period, a.business_date, a.metric, count(*), sum(a.value) "
                                               "FROM analytics a WHERE a.date = (SELECT max(date) FROM analytics l "
                                               "WHERE l.business_date = a.business_date AND l.nm_id = a.nm_id "
                                               "AND l.period = a.period AND l.metric = a.metric) GROUP BY 2, 3, 4 ORDER BY 2, 3, 4")) {
    found.push_back(row);
  }
  return found;
}

// Counts what the open left owed, as the application does once its window is open.
void count_owed(Database& database) {
  auto counted = count_owed_rows(database);
  ASSERT_TRUE(counted) << counted.error().message;
  EXPECT_TRUE(*counted);
}

bool counts_kept(Database& database, std::string_view kept) {
  return database.with_connection([&](sqlite::Connection& connection) { return schema::row_counts_kept(connection, kept); })
      .value_or(false);
}

void run(Database& database, std::string_view sql) {
  auto done = database.with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); });
  ASSERT_TRUE(done) << sql << ": " << done.error().message;
}

// Writes of every kind: a business day fetched twice with a key in both fetches and one in the
// later only, upserts of stored keys, deletions of a fetch and of one of two fetches' key, a row
// moved to another day; then an earlier fetch's value changed under a later one, the later one
// deleted, and a key moved to a later fetch day and to another period. The campaign statistics: a
// group of the listing in two placements, a product renamed in one of them and in both, a row
// moved to another day, one placement deleted and then the other.
constexpr std::string_view writes[] = {
    "INSERT INTO stocks_sizes_offices (date, nm_id, chrt_id, office_id) VALUES ('2024-03-01', 1, 1, 1), "
    "('2024-03-01', 1, 1, 2), ('2024-03-02', 2, 1, 1)",
    "INSERT INTO stocks_sizes_offices (date, nm_id, chrt_id, office_id, stock_count) VALUES ('2024-03-01', 1, 1, 1, 5) "
    "ON CONFLICT (date, nm_id, chrt_id, office_id, row_kind) DO UPDATE SET stock_count = excluded.stock_count",
    "INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
    "('2024-03-01', '2024-03-01', 1, 'selected', 'OpenCount', 1), ('2024-03-01', '2024-03-01', 1, 'selected', 'CartCount', 1), "
    "('2024-03-02', '2024-03-01', 1, 'selected', 'OpenCount', 2), ('2024-03-02', '2024-03-01', 1, 'stocks', 'StocksMp', 3)",
    "INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
    "('2024-03-02', '2024-03-01', 1, 'selected', 'OpenCount', 9) "
    "ON CONFLICT (date, business_date, nm_id, period, metric) DO UPDATE SET value = excluded.value",
    "DELETE FROM analytics WHERE date = '2024-03-01' AND metric = 'OpenCount'",
    "DELETE FROM analytics WHERE date = '2024-03-02' AND metric = 'StocksMp'",
    "UPDATE analytics SET business_date = '2024-03-05' WHERE metric = 'CartCount'",
    "UPDATE stocks_sizes_offices SET date = '2024-03-03' WHERE office_id = 2",
    "DELETE FROM stocks_sizes_offices WHERE date = '2024-03-02'",
    "INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
    "('2024-03-01', '2024-03-01', 1, 'selected', 'OpenCount', 4), ('2024-03-03', '2024-03-01', 2, 'selected', 'OpenCount', 6), "
    "('2024-03-01', '2024-03-01', 2, 'selected', 'OpenCount', 7)",
    "INSERT INTO analytics (date, business_date, nm_id, period, metric, value) VALUES "
    "('2024-03-01', '2024-03-01', 1, 'selected', 'OpenCount', 5), ('2024-03-03', '2024-03-01', 2, 'selected', 'OpenCount', 8) "
    "ON CONFLICT (date, business_date, nm_id, period, metric) DO UPDATE SET value = excluded.value",
    "DELETE FROM analytics WHERE date = '2024-03-02' AND metric = 'OpenCount'",
    "UPDATE analytics SET date = '2024-03-04' WHERE nm_id = 2 AND date = '2024-03-01'",
    "UPDATE analytics SET period = 'past' WHERE nm_id = 2 AND date = '2024-03-03'",
    "DELETE FROM analytics WHERE nm_id = 2",
    "INSERT INTO stocks_products (date, nm_id) VALUES ('2024-03-01', 1), ('2024-03-01', 2), ('2024-03-02', 1)",
    "INSERT INTO stocks_products (date, nm_id, stock_count) VALUES ('2024-03-01', 1, 4) "
    "ON CONFLICT (date, nm_id) DO UPDATE SET stock_count = excluded.stock_count",
    "UPDATE stocks_products SET date = '2024-03-03' WHERE nm_id = 2",
    "DELETE FROM stocks_products WHERE date = '2024-03-01'",
    "INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, nm_name) VALUES ('2024-03-01', 7, 1, 1, 'Кружка'), "
    "('2024-03-01', 7, 32, 1, 'Кружка'), ('2024-03-01', 8, 1, 1, 'Кружка'), ('2024-03-02', 7, 1, 2, 'Футболка')",
    "INSERT INTO campaign_stats (date, advert_id, app_type, nm_id, nm_name, views) VALUES ('2024-03-01', 7, 1, 1, 'Чашка', 5) "
    "ON CONFLICT (date, advert_id, app_type, nm_id) DO UPDATE SET nm_name = excluded.nm_name, views = excluded.views",
    "UPDATE campaign_stats SET nm_name = 'Чашка' WHERE advert_id = 7 AND nm_id = 1",
    "UPDATE campaign_stats SET views = 3, nm_name = nm_name WHERE advert_id = 8",
    "UPDATE campaign_stats SET date = '2024-03-02' WHERE advert_id = 8",
    "DELETE FROM campaign_stats WHERE app_type = 32",
    "DELETE FROM campaign_stats WHERE advert_id = 7 AND date = '2024-03-01'",
};

TEST(RowCounts, TheTriggersKeepWhatAGroupingOfTheRowsGives) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  for (std::string_view write : writes) {
    run(**database, write);
    EXPECT_EQ(kept(**database), grouped(**database)) << write;
  }
  EXPECT_FALSE(kept(**database).empty());
}

TEST(RowCounts, AnOpenThatFindsThemMissingCountsTheRows) {
  TempFolder folder;
  const auto path = folder.path() / "primary.db";
  auto database = open_or_fail(path);
  ASSERT_TRUE(database);
  run(*database,
      "DROP TABLE stock_size_day_rows; DROP TABLE analytics_fetch_days; DROP TABLE analytics_day_keys; "
      "DROP TABLE analytics_day_sums; "
      "DROP TRIGGER stock_size_rows_added; DROP TRIGGER stock_size_rows_removed; DROP TRIGGER stock_size_rows_moved; "
      "DROP TRIGGER analytics_rows_added; DROP TRIGGER analytics_rows_removed; DROP TRIGGER analytics_rows_moved; "
      "DROP TRIGGER analytics_sums_added; DROP TRIGGER analytics_sums_removed; DROP TRIGGER analytics_sums_changed; "
      "DROP TABLE stock_product_day_rows; DROP TRIGGER stock_product_rows_added; "
      "DROP TABLE campaign_day_groups; DROP TRIGGER campaign_groups_added;");
  for (std::string_view write : {writes[0], writes[2], writes[15], writes[19]}) run(*database, write);
  database.reset();
  database = open_or_fail(path);
  ASSERT_TRUE(database);
  // Made empty and owed; what is written before they are counted is counted too.
  for (std::string_view table : {"stock_size_day_rows", "analytics_day_sums", "campaign_day_groups"}) {
    EXPECT_FALSE(counts_kept(*database, table)) << table;
  }
  for (std::string_view write : {writes[4], writes[17]}) run(*database, write);
  count_owed(*database);
  EXPECT_TRUE(counts_kept(*database, "analytics_day_sums"));
  EXPECT_EQ(kept(*database), grouped(*database));
  EXPECT_EQ(integer(*database, "SELECT keys FROM analytics_day_keys WHERE business_date = '2024-03-01'"), 3);
  EXPECT_EQ(integer(*database, "SELECT groups FROM campaign_day_groups WHERE date = '2024-03-01'"), 2);
  run(*database, writes[20]);
  EXPECT_EQ(kept(*database), grouped(*database));
}

// A vault of the version before the funnel's sums: its counts stand, the sums are made from its rows.
TEST(RowCounts, AnOpenThatFindsTheFunnelsSumsMissingSumsTheRows) {
  TempFolder folder;
  const auto path = folder.path() / "primary.db";
  auto database = open_or_fail(path);
  ASSERT_TRUE(database);
  run(*database,
      "DROP TABLE analytics_day_sums; DROP TRIGGER analytics_sums_added; DROP TRIGGER analytics_sums_removed; "
      "DROP TRIGGER analytics_sums_changed;");
  for (std::string_view write : {writes[2], writes[3], writes[4], writes[9]}) run(*database, write);
  database.reset();
  database = open_or_fail(path);
  ASSERT_TRUE(database);
  count_owed(*database);
  EXPECT_EQ(kept(*database), grouped(*database));
  EXPECT_EQ(text(*database, "SELECT group_concat(keys || ' ' || total, ', ') FROM analytics_day_sums "
                            "WHERE period = 'selected' AND metric = 'OpenCount'"),
            "2 15.0");
  run(*database, writes[11]);
  EXPECT_EQ(kept(*database), grouped(*database));
}

// As a migration leaves them that rebuilds the counted table: the counts stand, the triggers went
// with the old table, and rows came meanwhile.
TEST(RowCounts, AnOpenThatFindsATriggerMissingCountsTheRowsAgain) {
  TempFolder folder;
  const auto path = folder.path() / "primary.db";
  auto database = open_or_fail(path);
  ASSERT_TRUE(database);
  run(*database, writes[0]);
  run(*database, "DROP TRIGGER stock_size_rows_added; DROP TRIGGER analytics_rows_moved");
  for (std::string_view write : {writes[0], writes[2]}) {
    run(*database, std::string(write) + " ON CONFLICT DO NOTHING");
  }
  run(*database, "INSERT INTO stocks_sizes_offices (date, nm_id, chrt_id, office_id) VALUES ('2024-03-04', 3, 1, 1)");
  EXPECT_NE(kept(*database), grouped(*database));
  database.reset();
  database = open_or_fail(path);
  ASSERT_TRUE(database);
  count_owed(*database);
  EXPECT_EQ(kept(*database), grouped(*database));
  for (std::string_view write : {writes[1], writes[6], writes[7]}) {
    run(*database, write);
    EXPECT_EQ(kept(*database), grouped(*database)) << write;
  }
}

// A trigger of an earlier form, here one that counts nothing, is made again at the next open.
TEST(RowCounts, AnOpenThatFindsATriggerOfAnotherFormMakesItAgain) {
  TempFolder folder;
  const auto path = folder.path() / "primary.db";
  auto database = open_or_fail(path);
  ASSERT_TRUE(database);
  run(*database,
      "DROP TRIGGER analytics_rows_added; "
      "CREATE TRIGGER analytics_rows_added AFTER INSERT ON analytics BEGIN SELECT 1; END;");
  run(*database, writes[2]);
  database.reset();
  database = open_or_fail(path);
  ASSERT_TRUE(database);
  count_owed(*database);
  EXPECT_EQ(kept(*database), grouped(*database));
  EXPECT_NE(text(*database, "SELECT sql FROM sqlite_master WHERE name = 'analytics_rows_added'").find("CROSS JOIN"),
            std::string::npos);
  run(*database, writes[3]);
  EXPECT_EQ(kept(*database), grouped(*database));
}

TEST(RowCounts, ACountedTableEmptiedAtOnceEmptiesItsCountsAndKeepsCounting) {
  auto database = open_in_memory_database();
  ASSERT_TRUE(database) << database.error().message;
  for (std::string_view write : {writes[0], writes[2]}) run(**database, write);
  for (std::string_view write : {writes[15], writes[19]}) run(**database, write);
  for (std::string_view table : {"stocks_sizes_offices", "analytics", "stocks_products", "campaign_stats", "orders"}) {
    ASSERT_TRUE((*database)->with_connection(
        [&](sqlite::Connection& connection) { return schema::empty_counted_table(connection, table); }))
        << table;
  }
  EXPECT_EQ(integer(**database, "SELECT count(*) FROM stocks_sizes_offices") +
                integer(**database, "SELECT count(*) FROM analytics"),
            0);
  EXPECT_TRUE(kept(**database).empty());
  for (std::string_view write : {writes[0], writes[2], writes[4]}) {
    run(**database, write);
    EXPECT_EQ(kept(**database), grouped(**database)) << write;
  }
  EXPECT_FALSE(kept(**database).empty());
}

}  // namespace
}  // namespace quillon::db::test
