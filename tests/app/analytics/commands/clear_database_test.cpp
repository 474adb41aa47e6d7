// Clearing marketplace data through the command table: the period form with its refusals, the
// full form with the raw store and the cursors, what each keeps, and the step failures.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/analytics/commands/clear_database.h"
#include "app/db/raw_and_cursor_reset.h"
#include "core/text/plural_ru.h"
#include "app/startup/metric_sums_start.h"
#include "tests/app/commands/clearing_test_support.h"
#include "tests/app/support/kept_metric_sums.h"

namespace quillon::analytics {
namespace {

// Each of these holds exactly one row after May 2024 is cleared.
const std::vector<std::string_view> period_tables = {
    "normalized_metrics", "orders", "financial_reports", "campaign_stats",
    "stocks_products",    "stocks_sizes_offices", "analytics", "plan_values",
};
// The period tables and four more: orders_geo, supplies and known_skus, which a period leaves
// alone, and sync_log, which loses only some of its runs to one.
const std::vector<std::string_view> marketplace_tables = {
    "normalized_metrics", "orders",   "orders_geo", "financial_reports", "campaign_stats", "stocks_products",
    "stocks_sizes_offices", "analytics", "supplies", "plan_values",      "known_skus",     "sync_log",
};
// Tables that both forms keep.
const std::vector<std::string_view> user_tables = {"product_attributes", "global_constants", "chart_events",
                                                   "dds_transactions", "notifications"};

// Every test starts from filled marketplace and user tables, two raw files and six cursors with
// progress, so a test that expects something to be kept has something to lose.
class ClearDatabaseTest : public app::test::ClearingTest {
 protected:
  ClearDatabaseTest() {
    fill_marketplace_tables();
    fill_user_tables();
    raw_bytes = store_raw_answers();
    set_cursor_progress();
  }

  // The table name is pasted into the SQL, so pass only names written in this file.
  std::int64_t rows_in(std::string_view table) { return integer(fmt::format("SELECT count(*) FROM {}", table)); }

  // The size of the stored raw answers, which the full form's answer must quote as freed.
  std::int64_t raw_bytes = 0;
};

TEST_F(ClearDatabaseTest, APeriodGoesFromTheDatedTablesAndTheLoggedRuns) {
  EXPECT_EQ(ok("clear_database", R"({"dateFrom":"2024-05-01","dateTo":"2024-05-31"})"),
            R"("Данные за период 2024-05-01 — 2024-05-31 удалены")");
  for (std::string_view table : period_tables) EXPECT_EQ(rows_in(table), 1) << table;
  // A count of one does not tell which row stayed, so the survivor is named.
  EXPECT_EQ(rows("SELECT rrd_id FROM financial_reports"), (std::vector<std::string>{"2"}));
  for (std::string_view table : {"orders_geo", "supplies", "known_skus"}) EXPECT_EQ(rows_in(table), 1) << table;
  for (std::string_view table : user_tables) EXPECT_GE(rows_in(table), 1) << table;
  // The runs left are the one without dates and the two that stop just short of the period: one
  // ends on 30 April, the other begins on 1 June. SQLite sorts nulls first, so the undated run
  // leads.
  EXPECT_EQ(rows("SELECT started_at, finished_at, status, message, ifnull(date_from, '-'), ifnull(date_to, '-') "
                 "FROM sync_log ORDER BY date_from"),
            (std::vector<std::string>{
                "2024-06-12 10:00:00|2024-06-12 10:05:00|success|OK|-|-",
                "2024-06-11 10:00:00|2024-06-11 10:05:00|error|Таймаут|2024-04-20|2024-04-30",
                "2024-06-11 10:00:00|2024-06-11 10:05:00|error|Таймаут|2024-06-01|2024-06-10",
            }));
  // The period form leaves the raw store and the cursors as they were.
  EXPECT_EQ(rows_in("raw_index"), 2);
  EXPECT_EQ(raw_files(), 2u);
  EXPECT_EQ(cursors_with_progress(), 6);
}

TEST_F(ClearDatabaseTest, KeptMetricSumsEqualTheRowsLeftByAPeriodThatCutsTwoMonthsAndByEverything) {
  // Rows on either side of the period's edges, inside and outside the months it reaches, of two
  // products and the weighted means' metrics; the fixture's rows came past the sums, which the
  // start's check builds again.
  run("INSERT INTO normalized_metrics (date, product_id, metric, value) VALUES "
      "('2024-04-30', 1, 'выкупы_руб', 100), ('2024-05-08', 1, 'выкупы_руб', 250), "
      "('2024-05-08', 1, 'drr_к_выкупам_pct', 7.5), ('2024-05-09', 2, 'выкупы_руб', 300), "
      "('2024-05-09', 2, 'drr_к_выкупам_pct', 4.25), ('2024-06-04', 2, 'заказы_руб', 80), "
      "('2024-06-04', 2, 'drr_к_заказам_pct', 3), ('2024-06-05', 2, 'заказы_руб', 90), "
      "('2024-06-05', 2, 'drr_к_заказам_pct', 2), ('2024-07-01', 1, 'выкупы_руб', 10)");
  // The sums must match before the clearing, or the later comparison would not show that the
  // clearing kept them right.
  const app::MetricSumsStart mended = app::keep_metric_sums_at_start(db());
  ASSERT_FALSE(mended.error) << *mended.error;
  app::test::expect_kept_sums_match(db());

  // Both end days belong to the period, and each has inserted rows on it and on the day just
  // outside, so an edge off by one day shows.
  EXPECT_EQ(ok("clear_database", R"({"dateFrom":"2024-05-09","dateTo":"2024-06-04"})"),
            R"("Данные за период 2024-05-09 — 2024-06-04 удалены")");
  EXPECT_EQ(rows("SELECT date FROM normalized_metrics WHERE date BETWEEN '2024-05-09' AND '2024-06-04'"),
            (std::vector<std::string>{}));
  // Of the ten rows inserted, the four on 9 May and 4 June go and six stay; the seventh is the
  // fixture's.
  EXPECT_EQ(rows_in("normalized_metrics"), 7);
  app::test::expect_kept_sums_match(db());

  ok("clear_database");
  EXPECT_EQ(rows_in("normalized_metrics"), 0);
  // The sums' rows must be gone, not left behind holding zeros.
  for (std::string_view table : {"metric_day_sums", "metric_month_sums", "weighted_day_sums", "weighted_month_sums"}) {
    EXPECT_EQ(rows_in(table), 0) << table;
  }
  app::test::expect_kept_sums_match(db());
}

TEST_F(ClearDatabaseTest, APeriodThatIsNoSpanOfDaysChangesNothing) {
  struct Case {
    std::string_view arguments;
    std::string_view error;
  };
  // In turn: a malformed day, empty strings (given, so not taken as missing dates), a reversed
  // period and a value of the wrong type. The last is refused while the arguments are read, and
  // only the beginning of its text is compared.
  const Case cases[] = {
      {R"({"dateFrom":"2024-05-1x","dateTo":"2024-05-31"})", "Ошибка: Неверная дата: 2024-05-1x (ожидается ГГГГ-ММ-ДД)"},
      {R"({"dateFrom":"","dateTo":""})", "Ошибка: Неверная дата:  (ожидается ГГГГ-ММ-ДД)"},
      {R"({"dateFrom":"2024-05-31","dateTo":"2024-05-01"})", "Ошибка: Дата начала не может быть позже даты окончания"},
      {R"({"dateFrom":"2024-05-01","dateTo":5})", "invalid args `dateTo` for command `clear_database`: "},
  };
  // SQLite's total_changes() counts the rows changed since the connection opened, so it would also
  // show a delete that was made up for by a later insert.
  const auto changes_before = integer("SELECT total_changes()");
  for (const Case& c : cases) {
    const auto error = refused("clear_database", c.arguments);
    EXPECT_TRUE(error.starts_with(c.error)) << c.arguments << ": " << error;
  }
  EXPECT_EQ(integer("SELECT total_changes()"), changes_before);
  EXPECT_EQ(raw_files(), 2u);
}

TEST_F(ClearDatabaseTest, WithoutBothDatesEverythingASynchronisationWritesGoes) {
  // No dates, a lone start and a null end all select the full form; a single date does not narrow
  // what is deleted.
  for (std::string_view arguments : {"{}", R"({"dateFrom":"2024-05-01"})", R"({"dateTo":null})"}) {
    // The first pass uses the constructor's rows; later passes find them cleared and fill them
    // again. The user tables are not refilled, so their rows must outlast all three passes.
    if (rows_in("raw_index") == 0) {
      fill_marketplace_tables();
      raw_bytes = store_raw_answers();
      set_cursor_progress();
    }
    // The raw string needs the x delimiter because the text itself contains a parenthesis followed
    // by a quote, which would end a plain one.
    EXPECT_EQ(ok("clear_database", arguments),
              fmt::format(R"x("Все данные удалены (raw_layer: 2 файла, {}; cursors сброшено: 6)")x",
                          text::count_ru(raw_bytes, "байт", "байта", "байт")))
        << arguments;
    for (std::string_view table : marketplace_tables) EXPECT_EQ(rows_in(table), 0) << table << " " << arguments;
    for (std::string_view table : user_tables) EXPECT_GE(rows_in(table), 1) << table << " " << arguments;
    EXPECT_EQ(rows_in("raw_index"), 0);
    EXPECT_EQ(raw_files(), 0u);
    EXPECT_EQ(cursors_with_progress(), 0);
    // The commands that read the data must agree with the tables: no plan values, but the product
    // attributes still there.
    EXPECT_EQ(ok("get_plan_values"), "[]");
    EXPECT_NE(ok("get_product_attributes"), "[]");
  }
}

// In Russian the last digits choose the noun's form: 1 and 21 take the singular, 2, 22 and 1234
// the form for two to four, 5 the plural. 11 takes the plural too, although it ends in 1.
TEST(ClearedEverythingText, EachCountTakesTheFormOfItsNoun) {
  const struct {
    std::uint64_t files;
    std::uint64_t bytes;
    std::string_view text;
  } cases[] = {
      {1, 1, "Все данные удалены (raw_layer: 1 файл, 1 байт; cursors сброшено: 3)"},
      {2, 22, "Все данные удалены (raw_layer: 2 файла, 22 байта; cursors сброшено: 3)"},
      {5, 11, "Все данные удалены (raw_layer: 5 файлов, 11 байт; cursors сброшено: 3)"},
      {21, 1234, "Все данные удалены (raw_layer: 21 файл, 1234 байта; cursors сброшено: 3)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(everything_cleared_text(db::RawAndCursorReset{{.files = c.files, .bytes_freed = c.bytes}, 3}), c.text);
  }
}

TEST_F(ClearDatabaseTest, AnEmptyRawStoreCountsNothingAndKeepsItsFolder) {
  ok("clear_database");
  // The first call has emptied the store; with its folder gone as well, the second must cope with
  // a missing folder and make it again.
  std::filesystem::remove_all(raw_cache());
  // Still six cursors, although the first call had already reset them: the count is not limited to
  // cursors with progress.
  EXPECT_EQ(ok("clear_database"), R"x("Все данные удалены (raw_layer: 0 файлов, 0 байт; cursors сброшено: 6)")x");
  EXPECT_TRUE(std::filesystem::is_directory(raw_cache()));
}

TEST_F(ClearDatabaseTest, ARefusedTableDeleteStopsBeforeTheRawStore) {
  // The trigger aborts the delete of any known_skus row, and its message becomes the end of the
  // command's error.
  run("CREATE TRIGGER keep_skus BEFORE DELETE ON known_skus BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(refused("clear_database"), "Ошибка очистки таблиц: refused");
  // The tables are cleared first, so a failure there leaves the raw index and the cursors'
  // progress whole.
  EXPECT_EQ(rows_in("raw_index"), 2);
  EXPECT_EQ(cursors_with_progress(), 6);
}

TEST_F(ClearDatabaseTest, APoisonedLockTouchesNeitherTheRawStoreNorTheCursors) {
  poison_lock();
  // Called directly, without the command's table step before it, so the error is this function's
  // own.
  auto reset = db::reset_raw_store_and_cursors(db(), root());
  ASSERT_FALSE(reset);
  EXPECT_EQ(reset.error(), "db mutex poisoned");
  // The files lie outside the database, so they show that the refusal came before any was removed.
  EXPECT_EQ(raw_files(), 2u);
}

}  // namespace
}  // namespace quillon::analytics
