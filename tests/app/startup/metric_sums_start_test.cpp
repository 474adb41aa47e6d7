// The sums kept of the metric rows made whole once a vault is open: the start itself leaves them
// alone; the work then builds them, month by month, where the vault has none, goes on after the
// last month a cut build finished, and mends the days whose rows another program wrote, changed or
// deleted past them, telling each step as it goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/sums_state.h"
#include "app/startup/metric_sums_start.h"
#include "core/console.h"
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

struct Kept {
  MetricSumsStart start;
  std::vector<std::string> told;  // "phase done/total"
  std::vector<std::string> lines;
};

class MetricSumsAtStart : public testing::StartVaultFixture {
 protected:
  void SetUp() override {
    start_once();
    replace_database(
        [](const fs::path& file) { testing::write_database_at(file, vault::CURRENT_SCHEMA_VERSION, rows_without_sums); });
  }

  static Kept keep(db::Database& database) {
    Kept kept;
    const console::Capture capture;
    kept.start = keep_metric_sums_at_start(database, [&](std::string_view phase, std::int64_t done, std::int64_t total) {
      kept.told.push_back(fmt::format("{} {}/{}", phase, done, total));
    });
    for (const std::string& line : capture.lines(console::Stream::out)) {
      if (line.starts_with("[Vault] Kept metric sums: ")) kept.lines.push_back(line);
    }
    return kept;
  }

  static analytics::SumsKept sums_kept(db::Database& database) {
    auto state = database.with_connection(analytics::read_sums_state);
    EXPECT_TRUE(state);
    return state ? state->kept : analytics::SumsKept::no;
  }

  void change_rows(std::string_view sql) {
    auto database = db::test::open_or_fail(database_file());
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(sql); }));
  }
};

TEST_F(MetricSumsAtStart, AVaultWithoutThemOpensWithoutThemAndGetsThemOnceMonthByMonth) {
  {
    const VaultStartup startup = start();
    ASSERT_FALSE(startup.recovery.has_value());
    EXPECT_EQ(sums_kept(*startup.db), analytics::SumsKept::no);
    const Kept kept = keep(*startup.db);
    EXPECT_FALSE(kept.start.error);
    EXPECT_EQ(kept.start.months_built, 3);
    EXPECT_EQ(kept.told, (std::vector<std::string>{"building 1/3", "building 2/3", "building 3/3"}));
    ASSERT_EQ(kept.lines.size(), 3u);
    EXPECT_TRUE(kept.lines.back().starts_with("[Vault] Kept metric sums: built 2024-04 (3/3), ")) << kept.lines.back();
    app::test::expect_kept_sums_match(*startup.db);
  }
  const VaultStartup again = start();
  const Kept checked = keep(*again.db);
  EXPECT_EQ(checked.start.months_built, 0);
  EXPECT_TRUE(checked.lines.empty());
  // Only the days are checked: 2024-02-25 to 2024-04-25.
  ASSERT_FALSE(checked.told.empty());
  EXPECT_EQ(checked.told.back(), "checking 61/61");
}

TEST_F(MetricSumsAtStart, ABuildCutShortGoesOnAfterTheLastMonthItFinished) {
  (void)keep(*start().db);
  change_rows("UPDATE metric_sums_state SET built_through = '2024-02'; DELETE FROM metric_day_sums WHERE date >= '2024-03';"
              "DELETE FROM metric_month_sums WHERE month > '2024-02';");
  const VaultStartup startup = start();
  const Kept kept = keep(*startup.db);
  EXPECT_EQ(kept.start.months_built, 2);
  EXPECT_EQ(kept.told, (std::vector<std::string>{"building 1/2", "building 2/2"}));
  EXPECT_TRUE(kept.lines.back().starts_with("[Vault] Kept metric sums: built 2024-04 (2/2), ")) << kept.lines.back();
  app::test::expect_kept_sums_match(*startup.db);
}

TEST_F(MetricSumsAtStart, SumsOfAnEarlierFormAreBuiltAgainInTheirTables) {
  (void)keep(*start().db);
  // The month tables as the first form kept them, a cell a row, and its state.
  change_rows(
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
  const VaultStartup startup = start();
  EXPECT_EQ(keep(*startup.db).start.months_built, 3);
  app::test::expect_kept_sums_match(*startup.db);
}

TEST_F(MetricSumsAtStart, AFileWithoutTheSumsTablesGetsThem) {
  const VaultStartup startup = start();
  // As a reopen after the import of an earlier version's archive leaves it.
  ASSERT_TRUE(startup.db->with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch(
        "DROP TABLE metric_sums_state; DROP TABLE metric_day_sums; DROP TABLE metric_month_sums; "
        "DROP TABLE weighted_day_sums; DROP TABLE weighted_month_sums;");
  }));
  EXPECT_EQ(keep(*startup.db).start.months_built, 3);
  app::test::expect_kept_sums_match(*startup.db);
}

TEST_F(MetricSumsAtStart, TheMonthsOfDaysWhoseRowsChangedPastTheSumsAreBuiltAgain) {
  (void)keep(*start().db);
  // A row came, a day went, and a value changed with its day's count unchanged.
  change_rows(
      "INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES ('2024-03-31', 9, 'выкупы_руб', 5);"
      "DELETE FROM normalized_metrics WHERE date = '2024-04-02';"
      "UPDATE normalized_metrics SET value = value * 3 WHERE date = '2024-02-27' AND metric = 'заказы_руб';");
  const VaultStartup startup = start();
  const Kept kept = keep(*startup.db);
  EXPECT_EQ(kept.start.days_mended, (std::vector<std::string>{"2024-02-27", "2024-03-31", "2024-04-02"}));
  EXPECT_EQ(kept.start.months_built, 3);
  EXPECT_EQ(kept.told.back(), "mending 3/3");
  EXPECT_TRUE(kept.lines.back().starts_with("[Vault] Kept metric sums: mended 2024-04 (3/3), ")) << kept.lines.back();
  app::test::expect_kept_sums_match(*startup.db);
}

TEST_F(MetricSumsAtStart, AStopEndsTheWorkBetweenTwoSteps) {
  const VaultStartup startup = start();
  time::CancelFlag stop;
  stop.set();
  const MetricSumsStart stopped = keep_metric_sums_at_start(*startup.db, {}, &stop);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.months_built, 0);
  EXPECT_EQ(sums_kept(*startup.db), analytics::SumsKept::no);
}

}  // namespace
}  // namespace quillon::app
