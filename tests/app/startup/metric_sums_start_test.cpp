// The sums kept of the metric rows at the start of a vault: built once, month by month, where the
// vault has none, going on after the last month a cut build finished, and mended for the days whose
// rows another program wrote or deleted past them.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/db/db_test_support.h"
#include "tests/app/startup/start_vault_fixture.h"
#include "tests/app/support/kept_metric_sums.h"
#include "vault/migrations/schema_version.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

// Rows of February to April 2024, written past the sums (an earlier version kept none).
constexpr std::string_view rows_without_sums =
    "DELETE FROM metric_sums_state;"
    "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 60), "
    "k(metric) AS (VALUES ('выкупы_руб'), ('drr_к_заказам_pct'), ('заказы_руб')) "
    "INSERT INTO normalized_metrics (date, product_id, metric, value) "
    "SELECT date('2024-02-25', '+' || d.i || ' days'), d.i % 4, k.metric, d.i % 7 + 0.25 FROM d, k;";

// Gives nullopt when the start recorded no build step, which the tests keep apart from a step that
// built no month.
std::optional<std::string> sums_step(const VaultStartup& startup) {
  return testing::recorded_step(startup, "metric_sums_build");
}

// Each test begins with a vault at the current schema version that holds rows of three months but
// no state row for the sums. The start that a test then makes is therefore the one that has to
// build them.
class MetricSumsAtStart : public testing::StartVaultFixture {
 protected:
  void SetUp() override {
    // The first start makes the vault itself. Only its database file is then swapped, so the next
    // start resolves an existing vault and meets the prepared rows.
    start_once();
    replace_database(
        [](const fs::path& file) { testing::write_database_at(file, vault::CURRENT_SCHEMA_VERSION, rows_without_sums); });
  }

  // A start prints one such line for each month it builds or mends. Since start() replaces
  // outputs_, the count covers the latest start only.
  std::size_t lines_about_sums() const {
    return static_cast<std::size_t>(std::ranges::count_if(
        outputs_, [](const std::string& line) { return line.starts_with("[Vault] Kept metric sums: "); }));
  }
};

// The rows run from 2024-02-25 over 61 days to 2024-04-25, because February 2024 has 29 days. They
// touch three months, hence months_built 3 and the progress (3/3).
TEST_F(MetricSumsAtStart, AVaultWithoutThemGetsThemOnceMonthByMonth) {
  {
    // The inner block ends this start's database and lock before the second start opens the same
    // vault.
    const VaultStartup startup = start();
    ASSERT_FALSE(startup.recovery.has_value());
    EXPECT_EQ(sums_step(startup),
              R"({"step":"metric_sums_build","duration_ms":0,"result":"ok","days_mended":[],"months_built":3})");
    EXPECT_EQ(lines_about_sums(), 3u);
    EXPECT_TRUE(outputs_.back().starts_with("[Vault] Kept metric sums: built 2024-04 (3/3), ")) << outputs_.back();
    app::test::expect_kept_sums_match(*startup.db);
  }
  outputs_.clear();
  const VaultStartup again = start();
  // With the sums complete the step is absent altogether, not recorded with months_built 0.
  EXPECT_EQ(sums_step(again), std::nullopt);
  // The time of the comparison with the rows is a step of the start of its own.
  EXPECT_EQ(testing::recorded_step(again, "metric_sums_check"), R"({"step":"metric_sums_check","duration_ms":0,"result":"ok"})");
  EXPECT_EQ(lines_about_sums(), 0u);
}

// The first start builds all three months; the state and the tables are then set back to how they
// stand after February alone.
TEST_F(MetricSumsAtStart, ABuildCutShortGoesOnAfterTheLastMonthItFinished) {
  (void)start();
  {
    auto database = db::test::open_or_fail(database_file());
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->with_connection([](sqlite::Connection& connection) {
      // The dates are compared as text: '2024-03-01' sorts after its own prefix '2024-03', so the
      // day sums of March and April all go. State and tables have to be cut at the same month, or
      // the state would claim sums that are gone.
      return connection.execute_batch(
          "UPDATE metric_sums_state SET built_through = '2024-02'; DELETE FROM metric_day_sums WHERE date >= '2024-03';"
          "DELETE FROM metric_month_sums WHERE month > '2024-02';");
    }));
  }
  outputs_.clear();
  const VaultStartup startup = start();
  // Only March and April are left to build, and the progress line counts against these two, not
  // against the three months of the rows.
  EXPECT_EQ(sums_step(startup),
            R"({"step":"metric_sums_build","duration_ms":0,"result":"ok","days_mended":[],"months_built":2})");
  EXPECT_TRUE(outputs_.back().starts_with("[Vault] Kept metric sums: built 2024-04 (2/2), ")) << outputs_.back();
  app::test::expect_kept_sums_match(*startup.db);
}

TEST_F(MetricSumsAtStart, SumsOfAnEarlierFormAreBuiltAgainInTheirTables) {
  (void)start();
  {
    // The month tables as the first form kept them, a cell a row, and its state.
    auto database = db::test::open_or_fail(database_file());
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->with_connection([](sqlite::Connection& connection) {
      // The one old cell claims a total of 1 over 1 row, while product 1 has eight rows in March
      // that sum to 28, so the final comparison would catch a cell carried over. The UPDATE
      // touches only the format and leaves built_through as the first start set it.
      return connection.execute_batch(
          "DROP TABLE metric_month_sums; DROP TABLE weighted_month_sums;"
          "CREATE TABLE metric_month_sums (month TEXT NOT NULL, product_id INTEGER NOT NULL, metric TEXT NOT NULL, "
          "total REAL NOT NULL, abs_total REAL NOT NULL, square_total REAL NOT NULL, rows INTEGER NOT NULL, "
          "PRIMARY KEY (month, product_id, metric)) WITHOUT ROWID;"
          "CREATE TABLE weighted_month_sums (month TEXT NOT NULL, product_id INTEGER NOT NULL, "
          "weight_metric TEXT NOT NULL, value_metric TEXT NOT NULL, weighted_total REAL NOT NULL, "
          "weight_total REAL NOT NULL, rows INTEGER NOT NULL, "
          "PRIMARY KEY (month, product_id, weight_metric, value_metric)) WITHOUT ROWID;"
          "INSERT INTO metric_month_sums VALUES ('2024-03', 1, 'выкупы_руб', 1, 1, 1, 1);"
          "UPDATE metric_sums_state SET format = 1;");
    }));
  }
  outputs_.clear();
  const VaultStartup startup = start();
  // All three months are built although built_through was not set back: progress recorded under
  // another format does not count.
  EXPECT_EQ(sums_step(startup),
            R"({"step":"metric_sums_build","duration_ms":0,"result":"ok","days_mended":[],"months_built":3})");
  app::test::expect_kept_sums_match(*startup.db);
}

TEST_F(MetricSumsAtStart, TheMonthsOfDaysWhoseRowsChangedPastTheSumsAreBuiltAgain) {
  (void)start();
  {
    auto database = db::test::open_or_fail(database_file());
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->with_connection([](sqlite::Connection& connection) {
      // One day gains a row of a product that the other rows do not have, and one day loses all
      // its rows, so both directions of change are covered.
      return connection.execute_batch(
          "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-03-31', 9, 'выкупы_руб', 5);"
          "DELETE FROM normalized_metrics WHERE date = '2024-04-02';");
    }));
  }
  outputs_.clear();
  const VaultStartup startup = start();
  EXPECT_TRUE(testing::recorded_step(startup, "metric_sums_check"));
  // Two changed days in two months give months_built 2; February is untouched and is not built
  // again. The console line says "mended" here where a first build says "built".
  EXPECT_EQ(sums_step(startup), R"({"step":"metric_sums_build","duration_ms":0,"result":"ok",)"
                                R"("days_mended":["2024-03-31","2024-04-02"],"months_built":2})");
  EXPECT_TRUE(outputs_.back().starts_with("[Vault] Kept metric sums: mended 2024-04 (2/2), ")) << outputs_.back();
  app::test::expect_kept_sums_match(*startup.db);
}

}  // namespace
}  // namespace quillon::app
