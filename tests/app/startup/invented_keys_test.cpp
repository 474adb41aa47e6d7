// A vault that earlier versions wrote holds finance lines under rrd_id 0, geography orders under
// "_noid_" keys and a product 0 in its product list: its start removes them and writes the days they
// touched as a clean run writes them, once, in one transaction.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/store/financial_reports.h"
#include "app/analytics/store/order_writers.h"
#include "app/raw/order_days.h"
#include "app/startup/invented_keys.h"
#include "tests/app/db/db_test_support.h"
#include "tests/app/startup/start_vault_fixture.h"
#include "vault/migrations/schema_version.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<analytics::FinancialReportRow>;
using Orders = std::vector<analytics::OrderGeoRow>;

// Base of each finance line in this test: product 8 with one set of names, and no amounts or
// operation. Rows built on it differ only in id, day and kind, so a difference in the stored
// figures comes from those.
analytics::FinancialReportRow line(std::int64_t rrd_id, std::string day) {
  analytics::FinancialReportRow line;
  line.rrd_id = rrd_id;
  line.rr_dt = day;
  line.nm_id = 8;
  line.subject_name = "Кружки";
  line.brand_name = "Глина";
  line.office_name = "Коледино";
  return line;
}

// Dates the order, the sale and the report line on the same day, so one added sale touches a
// single day of both orders and metrics. The amounts follow from the price: 1000.5 gives
// retail_amount 750.375 and ppvz_for_pay 500.25.
analytics::FinancialReportRow sale(std::int64_t rrd_id, std::string day, double price) {
  analytics::FinancialReportRow sold = line(rrd_id, day);
  sold.doc_type_name = "Продажа";
  sold.supplier_oper_name = "Продажа";
  sold.order_dt = day + "T09:30:00";
  sold.sale_dt = day + "T18:00:00";
  sold.quantity = 1;
  sold.retail_price_withdisc_rub = price;
  sold.retail_amount = price * 0.75;
  sold.ppvz_for_pay = price * 0.5;
  return sold;
}

// Carries a cost but no order date, quantity or price, so it adds to the figures of its day
// without adding an order to it.
analytics::FinancialReportRow delivery(std::int64_t rrd_id, std::string day, double cost) {
  analytics::FinancialReportRow delivered = line(rrd_id, day);
  delivered.supplier_oper_name = "Логистика";
  delivered.bonus_type_name = "К клиенту при продаже";
  delivered.delivery_rub = cost;
  return delivered;
}

// The product defaults to 8, as in the finance lines; only the invented order passes another one,
// 0.
analytics::OrderGeoRow geo(std::string srid, std::string day, std::int64_t nm_id = 8) {
  return analytics::OrderGeoRow{
      .date = std::move(day), .nm_id = nm_id, .srid = std::move(srid), .total_price = 1000.5, .region_name = "Москва"};
}

// Two days of real lines; the first also has a merged line of an earlier version under rrd_id 0,
// the second is left alone.
const Lines real_lines = {sale(801, "2024-05-01", 1000.5), sale(802, "2024-05-01", 500.25),
                          delivery(803, "2024-05-01", 75.5), sale(804, "2024-05-02", 2000)};
// Apart from its id this is a complete sale, so an earlier run would have made an order and
// metrics from it. Deleting the line alone is therefore not enough: what was derived from it has
// to be written again too.
const Lines invented_lines = {sale(0, "2024-05-01", 1609.75)};
const Orders real_orders = {geo("a", "2024-05-01"), geo("b", "2024-05-01"), geo("c", "2024-05-02")};
const Orders invented_orders = {geo("_noid_2024-05-01_0_0", "2024-05-01", 0)};

// Puts the extra lines after the first one, giving 801, 0, 802, 803, 804, so the invented line
// stands among real ones. `lines` must hold at least one element, as begin() + 1 is not valid on
// an empty vector. It is taken by value, which leaves the shared constants unchanged.
Lines with(Lines lines, const Lines& more) {
  lines.insert(lines.begin() + 1, more.begin(), more.end());
  return lines;
}

Orders with(Orders orders, const Orders& more) {
  orders.insert(orders.end(), more.begin(), more.end());
  return orders;
}

// What a run over the two days writes: the lines, the order days of their sales, the metrics of the
// days and the geography.
void write_as_a_run(const fs::path& file, const Lines& lines, const Orders& orders) {
  // The ASSERT macros return from this helper only, which is why it returns void; the calling test
  // carries on with the failure recorded.
  auto database = db::test::open_or_fail(file);
  ASSERT_TRUE(database);
  ASSERT_TRUE(analytics::insert_financial_report_rows(*database, lines).has_value());
  // A day that could not be written is listed in the result, so the list itself has to be checked
  // for being empty.
  EXPECT_TRUE(raw::rewrite_order_days(*database, raw::sale_order_days(lines)).failed.empty());
  // The range must cover the days of all the fixture's lines, here both of them, or the metrics of
  // a day left out would be missing from the comparison.
  ASSERT_TRUE(analytics::materialize_pnl_metrics(*database, "2024-05-01", "2024-05-02").has_value());
  ASSERT_TRUE(analytics::replace_orders_geo_range(*database, "2024-05-01", "2024-05-02", orders).has_value());
}

// A vault one schema version behind, as an earlier version left it.
void write_earlier_vault(const fs::path& file, std::string_view extra_sql = "") {
  testing::write_database_at(file, 13, "");
  write_as_a_run(file, with(real_lines, invented_lines), with(real_orders, invented_orders));
  // Runs after the rows are in place. A trigger that refuses inserts into normalized_metrics would
  // otherwise already stop the materialization above, and there would be no earlier vault to start
  // from.
  if (!extra_sql.empty()) {
    auto database = db::test::open_or_fail(file);
    ASSERT_TRUE(database->with_connection([&](sqlite::Connection& held) { return held.execute_batch(extra_sql); }));
  }
}

// Leaves the ids out, because a day that is deleted and written again may get other ids than a
// clean run gives. The two real orders of 2024-05-01 share date and product, so total_price is
// what fixes their order.
constexpr std::string_view orders_sql =
    "SELECT date, nm_id, product_name, quantity, total_price, warehouse, order_type FROM orders "
    "ORDER BY date, total_price";
// Compares content without ids, for the same reason as the orders.
constexpr std::string_view metrics_sql =
    "SELECT date, product_id, metric, value, unit, source FROM normalized_metrics ORDER BY date, product_id, metric";

// Every stored row of the tables concerned, ids included, and the vault's mark.
std::vector<std::string> stored_rows(db::Database& database) {
  std::vector<std::string> stored;
  for (std::string_view sql :
       {"SELECT * FROM financial_reports ORDER BY id", "SELECT * FROM orders ORDER BY id",
        "SELECT * FROM orders_geo ORDER BY id", "SELECT * FROM normalized_metrics ORDER BY id",
        "SELECT key, value FROM _meta WHERE key = 'invented_keys_removed'"}) {
    // The query in front of each row tells which table a mismatch comes from and keeps equal rows
    // of two tables apart. The mark's query runs last, so its row, when there is one, is the last
    // element.
    for (std::string& row : db::test::rows(database, sql)) stored.push_back(std::string(sql) + ": " + row);
  }
  return stored;
}

// Opens the file only for the duration of the call, so the handle is gone before a start opens the
// same vault. A file that can't be opened gives an empty list.
std::vector<std::string> stored_rows(const fs::path& file) {
  auto database = db::test::open_or_fail(file);
  return database ? stored_rows(*database) : std::vector<std::string>{};
}

// The step's JSON line, duration left out; none when the start recorded no such step.
std::optional<std::string> removal_step(const VaultStartup& startup) {
  return testing::recorded_step(startup, "invented_keys_removal");
}

// Each test replaces the vault's database, starts the application on it and compares the result
// with the clean run. The expected rows come from the same writers as the vault under test, so
// they needn't be spelled out here and follow a change in how metrics or orders are computed.
class InventedKeysAtStart : public testing::StartVaultFixture {
 protected:
  // The tables of a clean run of the real lines alone, in a vault of its own.
  void SetUp() override {
    // The clean vault lies in a temporary folder of its own, so replacing the started vault's
    // database doesn't touch it.
    const fs::path file = clean_.path() / "primary.db";
    testing::write_database_at(file, vault::CURRENT_SCHEMA_VERSION, "");
    write_as_a_run(file, real_lines, real_orders);
    auto database = db::test::open_or_fail(file);
    clean_orders_ = db::test::rows(*database, orders_sql);
    clean_metrics_ = db::test::rows(*database, metrics_sql);
    start_once();
  }

  std::vector<std::string> clean_orders_, clean_metrics_;

 private:
  quillon::testing::TempFolder clean_;
};

// Covers the whole path: a vault with invented rows, a first start that removes them and rewrites
// the touched day, and a second start that must change nothing.
TEST_F(InventedKeysAtStart, GoAndTheDaysTheyTouchedAreWrittenAsACleanRunWritesThemOnce) {
  std::vector<std::string> untouched_day_metrics;
  replace_database([&](const fs::path& file) {
    write_earlier_vault(file);
    auto database = db::test::open_or_fail(file);
    // The merged line counts as a third order of the day and in its figures.
    EXPECT_EQ(db::test::integer(*database, "SELECT COUNT(*) FROM orders WHERE date = '2024-05-01'"), 3);
    // Makes sure the invented line really distorts the metrics beforehand. Without this, the
    // equality after the start could hold even if the step did nothing.
    EXPECT_NE(db::test::rows(*database, metrics_sql), clean_metrics_);
    // Takes all columns, ids included, so that a rewrite of 2024-05-02 can show even where its
    // values come out the same.
    untouched_day_metrics = db::test::rows(*database, "SELECT * FROM normalized_metrics WHERE date = '2024-05-02'");
  });

  // Lives outside the block because the first startup has to be destroyed, and its database
  // released, before the second start.
  std::vector<std::string> after_first_start;
  {
    const VaultStartup startup = start();
    ASSERT_FALSE(startup.recovery.has_value());
    db::Database& database = *startup.db;
    EXPECT_EQ(db::test::integer(database, "PRAGMA user_version"), vault::CURRENT_SCHEMA_VERSION);
    EXPECT_EQ(db::test::rows(database, "SELECT rrd_id FROM financial_reports ORDER BY rrd_id"),
              (std::vector<std::string>{"801", "802", "803", "804"}));
    EXPECT_EQ(db::test::rows(database, "SELECT srid FROM orders_geo ORDER BY srid"),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(db::test::rows(database, orders_sql), clean_orders_);
    EXPECT_EQ(db::test::rows(database, metrics_sql), clean_metrics_);
    // Only the day the merged line touched was written again.
    EXPECT_EQ(db::test::rows(database, "SELECT * FROM normalized_metrics WHERE date = '2024-05-02'"),
              untouched_day_metrics);
    // One finance line and one geography order go, and both day lists name only 2024-05-01, the
    // day of the invented sale. The product count is 0 although the geography order had nm_id 0,
    // because that count is about known_skus.
    EXPECT_EQ(removal_step(startup),
              R"({"step":"invented_keys_removal","duration_ms":0,"result":"ok","financial_reports_removed":1,)"
              R"("known_skus_removed":0,"order_days":["2024-05-01"],"orders_geo_removed":1,"pnl_days":["2024-05-01"]})");
    // Searched for among the output, since a start may print other lines as well; the error
    // output, in contrast, has to be empty.
    EXPECT_NE(std::ranges::find(outputs_, "[Vault] Removed 1 finance lines under rrd_id 0, 1 geography orders "
                                          "under \"_noid_\" keys and 0 products of nm_id 0; orders written again "
                                          "for [2024-05-01], P&L for [2024-05-01]"),
              outputs_.end());
    EXPECT_TRUE(errors_.empty());
    after_first_start = stored_rows(database);
  }

  const VaultStartup again = start();
  // No step is recorded the second time, and the comparison below includes ids and the mark, so
  // even a rewrite with equal values that moved ids would fail it.
  EXPECT_EQ(removal_step(again), std::nullopt);
  EXPECT_EQ(stored_rows(*again.db), after_first_start);
}

// With nothing to remove, the start records no step but still sets the mark. The mark, and not the
// absence of such rows, is what keeps later starts from looking again.
TEST_F(InventedKeysAtStart, AVaultWithoutThemIsLeftAsItWasAndMarkedDone) {
  std::vector<std::string> before;
  replace_database([&](const fs::path& file) {
    testing::write_database_at(file, 13, "");
    write_as_a_run(file, real_lines, real_orders);
    before = stored_rows(file);
  });
  {
    const VaultStartup startup = start();
    EXPECT_EQ(removal_step(startup), std::nullopt);
    std::vector<std::string> expected = before;
    // The mark is the only permitted difference. It can be appended at the end because stored_rows
    // reads _meta last; the columns of a row are joined by "|".
    expected.push_back("SELECT key, value FROM _meta WHERE key = 'invented_keys_removed': invented_keys_removed|true");
    EXPECT_EQ(stored_rows(*startup.db), expected);
    // A row that comes under rrd_id 0 after the vault was done is no longer the step's.
    ASSERT_TRUE(analytics::insert_financial_report_rows(*startup.db, invented_lines).has_value());
  }
  const VaultStartup again = start();
  EXPECT_EQ(removal_step(again), std::nullopt);
  // The row inserted after the first start is still there, so the second start went by the mark
  // and did not search for rrd_id 0.
  EXPECT_EQ(db::test::integer(*again.db, "SELECT COUNT(*) FROM financial_reports WHERE rrd_id = 0"), 1);
}

// The trigger lets the removal begin but refuses the new metrics. Everything done up to then has
// to be rolled back, or the vault would be left with lines removed and figures that no longer
// belong to them.
TEST_F(InventedKeysAtStart, AFailedRemovalLeavesTheVaultAsItWasAndTheNextStartTriesAgain) {
  std::vector<std::string> before;
  replace_database([&](const fs::path& file) {
    write_earlier_vault(file,
                        "CREATE TRIGGER refuse_metrics BEFORE INSERT ON normalized_metrics "
                        "BEGIN SELECT RAISE(ABORT, 'metrics refused'); END;");
    before = stored_rows(file);
  });
  {
    const VaultStartup startup = start();
    // A failed removal doesn't send the vault to recovery: the start goes on with the vault open
    // and only reports the failure.
    ASSERT_FALSE(startup.recovery.has_value());
    EXPECT_EQ(removal_step(startup),
              R"({"step":"invented_keys_removal","duration_ms":0,"result":"failed","message":"metrics refused"})");
    EXPECT_EQ(errors_, std::vector<std::string>{"[Vault] Removing rows under invented keys failed, tried again at "
                                                "the next start: metrics refused"});
    // Equal rows also mean that the mark is absent, and this is what makes the next start try
    // again.
    EXPECT_EQ(stored_rows(*startup.db), before);
    // Dropped through the still open database, before the second start, so that the retry meets no
    // obstacle.
    ASSERT_TRUE(startup.db->with_connection(
        [](sqlite::Connection& held) { return held.execute_batch("DROP TRIGGER refuse_metrics"); }));
  }
  const VaultStartup again = start();
  // The retry reports the same counts as a removal that succeeds at once, so the failed attempt
  // left nothing half done.
  EXPECT_EQ(removal_step(again),
            R"({"step":"invented_keys_removal","duration_ms":0,"result":"ok","financial_reports_removed":1,)"
            R"("known_skus_removed":0,"order_days":["2024-05-01"],"orders_geo_removed":1,"pnl_days":["2024-05-01"]})");
  EXPECT_EQ(db::test::rows(*again.db, metrics_sql), clean_metrics_);
}

// Products have a mark of their own, separate from the one for lines and geography orders. A vault
// that already carries the first mark must still lose its product 0, and each round of the loop
// checks one of the two cases.
TEST_F(InventedKeysAtStart, AProductZeroGoesFromTheProductListOnceAlsoWhereTheLinesWentBefore) {
  constexpr std::string_view products_sql = "SELECT nm_id, product_name FROM known_skus ORDER BY nm_id";
  constexpr std::string_view mark_sql = "SELECT value FROM _meta WHERE key = 'invented_products_removed'";
  for (const bool lines_done : {false, true}) {
    SCOPED_TRACE(lines_done ? "a vault done with the lines before" : "a vault done with nothing");
    replace_database([&](const fs::path& file) {
      testing::write_database_at(file, 13, "");
      write_as_a_run(file, real_lines, real_orders);
      std::string sql = "INSERT INTO known_skus (nm_id, product_name) VALUES (0, ''), (8, 'Кружка');";
      if (lines_done) {
        // Stands for a vault whose lines were handled before; the products mark is left unset, so
        // that part is still due.
        sql += "INSERT INTO _meta (key, value, updated_at) VALUES ('invented_keys_removed', 'true', '');";
      }
      auto database = db::test::open_or_fail(file);
      ASSERT_TRUE(database->with_connection([&](sqlite::Connection& held) { return held.execute_batch(sql); }));
    });
    {
      const VaultStartup startup = start();
      ASSERT_FALSE(startup.recovery.has_value());
      EXPECT_EQ(db::test::rows(*startup.db, products_sql), std::vector<std::string>{"8|Кружка"});
      EXPECT_EQ(db::test::rows(*startup.db, mark_sql), std::vector<std::string>{"true"});
      // One removed product is enough for the step to be recorded. The day lists stay empty
      // because no finance line went, so no day needs writing again.
      EXPECT_EQ(removal_step(startup),
                R"({"step":"invented_keys_removal","duration_ms":0,"result":"ok","financial_reports_removed":0,)"
                R"("known_skus_removed":1,"order_days":[],"orders_geo_removed":0,"pnl_days":[]})");
      // A product 0 that comes after the vault was done is no longer the step's.
      ASSERT_TRUE(startup.db->with_connection([](sqlite::Connection& held) {
        return held.execute_batch("INSERT INTO known_skus (nm_id, product_name) VALUES (0, 'новый')");
      }));
    }
    const VaultStartup again = start();
    // Both products remain after the second start, product 0 first by nm_id: the products mark now
    // keeps the step away from it.
    EXPECT_EQ(db::test::rows(*again.db, products_sql), (std::vector<std::string>{"0|новый", "8|Кружка"}));
  }
}

}  // namespace
}  // namespace quillon::app
