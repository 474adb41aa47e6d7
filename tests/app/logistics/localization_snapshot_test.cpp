// The localization alerts built from a report, the daily snapshot with its notifications and event,
// and the history command.

#include "app/logistics/localization_snapshot.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/console.h"
#include "core/json/float_format.h"
#include "core/json/json.h"
#include "core/time/rfc3339.h"
#include "tests/app/analytics/utc_days.h"
#include "tests/app/logistics/logistics_test_support.h"

namespace quillon::logistics {
namespace {

constexpr std::string_view created_at = "2026-12-15T09:00:00+00:00";

// Sets just the day, which goes into the source_id and the metadata, and the index; the rest keeps
// its defaults, so no SKU rows are present to raise the distribution alert.
LocalizationReport report_with_index(double il) {
  LocalizationReport report;
  report.period_end = "2026-12-15";
  report.localization_index = il;
  return report;
}

// Keeps the order in which the notifications were built, so a comparison also catches an extra or
// a swapped one.
std::vector<std::string> types_of(const std::vector<db::NewNotification>& built) {
  std::vector<std::string> types;
  for (const auto& made : built) types.push_back(made.type);
  return types;
}

// Stands for a seller without an earlier snapshot: prev_il is then written as null and no rise is
// told.
const PreviousSnapshot none;

TEST(LocalizationAlerts, TheBandOfTheIndexPicksTheKind) {
  // The lower bound belongs to its band: 1.1 already warns and 1.3 is already critical. At 1.3 and
  // above the critical alert replaces the warning, it does not join it.
  const std::pair<double, std::vector<std::string>> cases[] = {
      {1.0999, {}},
      {1.1, {"localization_warning"}},
      {1.2999, {"localization_warning"}},
      {1.3, {"localization_critical"}},
      {2.0, {"localization_critical"}},
  };
  for (const auto& [il, types] : cases) {
    EXPECT_EQ(types_of(build_localization_notifications(report_with_index(il), none, 1, created_at)), types) << il;
  }
}

// The markup is the index less one in percent, so 1.35 gives 35. The texts for the seller use a
// decimal comma and two digits, while the metadata keeps the number as JSON writes it.
TEST(LocalizationAlerts, ACriticalIndexWithoutHistory) {
  const auto made = build_localization_critical(report_with_index(1.35), none, 1, created_at);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->type, "localization_critical");
  EXPECT_EQ(made->severity, "critical");
  EXPECT_EQ(made->source_table, "localization");
  // The day and the kind together make the source_id, so a warning and a critical alert of one day
  // have different ids.
  EXPECT_EQ(made->source_id, "2026-12-15:critical");
  EXPECT_EQ(made->title, "🚨 ИЛ = 1,35 — наценка на логистику +35%");
  EXPECT_EQ(made->body, "Срочно распределите остатки по складам в регионах активного спроса.");
  EXPECT_EQ(made->action_url, "/logistics");
  EXPECT_EQ(made->metadata_json, R"({"il":1.35,"prev_il":null,"period_end":"2026-12-15","markup_pct":35})");
  EXPECT_EQ(made->created_at, created_at);
  EXPECT_EQ(made->read_at, std::nullopt);
  EXPECT_EQ(made->seller_id, 1);

  // With a lower index before it the rise goes in front of the body and the title stays the same;
  // a warning tells its rise in the title instead.
  const auto risen = build_localization_critical(report_with_index(1.35), {true, 1.2}, 1, created_at);
  ASSERT_TRUE(risen);
  EXPECT_EQ(risen->body, "ИЛ вырос с 1,20 до 1,35. Срочно распределите остатки по складам в регионах активного спроса.");
  EXPECT_EQ(risen->metadata_json, R"({"il":1.35,"prev_il":1.2,"period_end":"2026-12-15","markup_pct":35})");
}

TEST(LocalizationAlerts, AWarningTellsARiseOfHalfAHundredthOrMore) {
  struct Case {
    PreviousSnapshot previous;
    double il;
    std::string title, prev_il;
  };
  // A step from 1.2501 to 1.2549 is 0.0048, under the 0.005 that counts as a rise, and a fall from
  // 1.40 is not told either; both still leave the previous index in the metadata. In the first
  // case the flag decides: the stored 0 is written as null.
  const Case cases[] = {
      {{false, 0}, 1.2, "ИЛ = 1,20", "null"},
      {{true, 1.15}, 1.22, "ИЛ вырос с 1,15 до 1,22", "1.15"},
      {{true, 1.2501}, 1.2549, "ИЛ = 1,25", "1.2501"},
      {{true, 1.40}, 1.20, "ИЛ = 1,20", "1.4"},
  };
  for (const Case& c : cases) {
    const auto made = build_localization_warning(report_with_index(c.il), c.previous, 1, created_at);
    ASSERT_TRUE(made) << c.il;
    EXPECT_EQ(made->title, c.title);
    EXPECT_EQ(made->metadata_json,
              fmt::format(R"({{"il":{},"prev_il":{},"period_end":"2026-12-15","markup_pct":{}}})",
                          json::format_float_plain(c.il), c.prev_il, markup_pct(c.il)));
  }
  // Here 26.84 percent is rounded to 27 in the text.
  const auto made = build_localization_warning(report_with_index(1.2684), none, 1, created_at);
  EXPECT_EQ(made->body, "Наценка на логистику +27%. Распределите остатки по складам в регионах активного спроса.");
  EXPECT_EQ(made->source_id, "2026-12-15:warning");
}

TEST(LocalizationAlerts, MarkupRoundsHalvesAwayFromZeroInDoublePrecision) {
  // Two halves that a double holds exactly go outwards: 12.5 to 13 and -12.5 to -13. For 1.305 the
  // double product falls just short of 30.5 and gives 30. Values outside the 32-bit range stop at
  // its ends and a NaN gives 0, since converting either to an integer directly would be undefined.
  const std::pair<double, std::int32_t> cases[] = {
      {1.2345, 23}, {1.125, 13}, {1.305, 30}, {0.875, -13}, {1.0, 0}, {1e12, 2147483647}, {-1e12, -2147483648},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& [il, markup] : cases) EXPECT_EQ(markup_pct(il), markup) << il;
}

// The period's end is a text placed inside the metadata, so a quote in it would end the JSON
// string early unless escaped; the backslash must be doubled for the same reason.
TEST(LocalizationAlerts, TextsInTheMetadataAreEscaped) {
  EXPECT_EQ(escape_json_text(R"(a\b"c)"), R"(a\\b\"c)");
  LocalizationReport report = report_with_index(1.2);
  report.period_end = R"(2026"12\15)";
  EXPECT_EQ(build_localization_warning(report, none, 1, created_at)->metadata_json,
            R"({"il":1.2,"prev_il":null,"period_end":"2026\"12\\15","markup_pct":20})");
}

// Rows keep the given order, which decides between equal orders, and get nm_id 1, 2, 3 from the
// size of the list before each is added.
LocalizationReport report_with_skus(const std::vector<std::pair<std::uint64_t, double>>& orders_and_shares) {
  LocalizationReport report = report_with_index(1.0);
  for (const auto& [orders, share] : orders_and_shares) {
    LocalizationSkuRow row;
    row.nm_id = static_cast<std::int64_t>(report.per_sku.size()) + 1;
    row.orders = orders;
    row.local_share_pct = share;
    report.per_sku.push_back(row);
  }
  return report;
}

TEST(LocalizationAlerts, TheDistributionAlertWantsTheTopThreeBelowSixtyPercent) {
  // All of the three must lie below the limit, and 60.0 itself does not, so one such SKU holds the
  // alert back. Two SKUs are too few even at 0%. In the fourth case the SKU at 90% has the fewest
  // orders and is left out of the three.
  const std::pair<std::vector<std::pair<std::uint64_t, double>>, bool> cases[] = {
      {{{5, 59.99}, {5, 10}, {5, 0}}, true},
      {{{5, 59.99}, {5, 60.0}, {5, 0}}, false},
      {{{5, 0}, {5, 0}}, false},
      {{{1, 90}, {5, 10}, {6, 20}, {7, 30}}, true},        // the three with most orders
      {{{10, 10}, {10, 10}, {10, 10}, {10, 70}}, true},    // equal orders: the earlier rows rank first
      {{{10, 70}, {10, 10}, {10, 10}, {10, 10}}, false},
  };
  for (const auto& [rows, built] : cases) {
    EXPECT_EQ(build_distribution_index_alert(report_with_skus(rows), 1, created_at).has_value(), built)
        << rows.size() << " " << rows[0].second;
  }
  // The alert shares the day with the index alerts but ends its source_id differently, so it is
  // told apart from them.
  const auto made = build_distribution_index_alert(report_with_skus({{5, 59.99}, {5, 10}, {5, 0}}), 1, created_at);
  EXPECT_EQ(made->type, "distribution_index_pending");
  EXPECT_EQ(made->severity, "warning");
  EXPECT_EQ(made->source_id, "2026-12-15:irp_pending");
  EXPECT_EQ(made->title, "ИРП пенальти ожидается: топ-3 SKU имеют локализацию < 60%");
  EXPECT_EQ(made->body,
            "3 SKU с наибольшим числом заказов имеют долю локальных заказов ниже 60%. В следующий понедельник "
            "пересчёт ИРП будет с пенальти к стоимости логистики.");
  EXPECT_EQ(made->metadata_json, R"({"top_n":3,"threshold_pct":60,"period_end":"2026-12-15"})");
}

// Runs the command against a real database, so what is checked are the stored rows, the events
// sent and the answer together.
class LocalizationSnapshotTest : public test::LogisticsTest {
 protected:
  // Each row comes as one text with its columns joined by a bar and NULL spelled out, so the
  // expected strings below must follow this order of columns.
  std::vector<std::string> notifications() {
    return rows("SELECT type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, "
                "read_at, dismissed_at, seller_id FROM notifications ORDER BY id");
  }
  // Counts back from the local day, the one a snapshot is stored under; only the date and the
  // index matter to the tests, the other columns are filled to make a row.
  void store_history(int days_ago, double il) {
    run(fmt::format("INSERT INTO localization_index_history (computed_at, computed_for_date, seller_id, "
                    "localization_index, distribution_index, total_orders, local_orders, exception_orders) "
                    "VALUES ('x', '{}', 1, {}, 0, 1, 1, 0)",
                    local_day(-days_ago), il));
  }
};

TEST_F(LocalizationSnapshotTest, TheFirstSnapshotOfTheWorkedOrders) {
  add_data_set_l();
  // The worked orders give two SKU rows in the report, too few for the distribution alert, so the
  // warning is the single notification.
  EXPECT_EQ(ok("save_localization_snapshot"),
            R"({"snapshot_id":1,"notifications_created":1,"notifications_critical_created":0})");
  EXPECT_EQ(rows("SELECT id, computed_at, computed_for_date, seller_id, localization_index, distribution_index, "
                 "total_orders, local_orders, exception_orders, source FROM localization_index_history"),
            std::vector<std::string>{fmt::format("1|{}|{}|1|1.2684|1.2105|19|10|4|computed", local_time_stamp(),
                                                 local_day())});
  // Two clocks meet in one call: the snapshot's computed_at is the local stamp, while the
  // notification's created_at is the same moment in UTC. The check on the offset below keeps them
  // from being mixed up.
  const std::string utc_now = time::format_rfc3339_utc_offset(clock().now().utc);
  EXPECT_EQ(notifications(),
            std::vector<std::string>{fmt::format(
                "localization_warning|warning|localization|{0}:warning|ИЛ = 1,27|Наценка на логистику +27%. "
                "Распределите остатки по складам в регионах активного спроса.|/logistics|"
                R"({{"il":1.2684,"prev_il":null,"period_end":"{0}","markup_pct":27}}|{1}|NULL|NULL|1)",
                local_day(), utc_now)});
  EXPECT_TRUE(utc_now.ends_with("+00:00"));
  // A warning is stored but sends no event; that is left to critical alerts.
  EXPECT_TRUE(events().empty());

  // Saving again on the same day rewrites the day's row: the id stays 1 and the count stays 1, but
  // computed_at moves by the five minutes. The notification already stored for the day is not made
  // again and is not counted as created.
  clock().advance(std::chrono::minutes(5));
  EXPECT_EQ(ok("save_localization_snapshot"),
            R"({"snapshot_id":1,"notifications_created":0,"notifications_critical_created":0})");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM localization_index_history"), 1);
  EXPECT_EQ(rows("SELECT computed_at FROM localization_index_history"), std::vector<std::string>{local_time_stamp()});
  EXPECT_TRUE(events().empty());
}

TEST_F(LocalizationSnapshotTest, TheNewestSnapshotOfAnotherDateIsThePrevious) {
  add_data_set_l();
  // Had the older of the two rows been taken, the title would tell a rise from 1,00 and the
  // metadata would hold 1.
  store_history(2, 1.0);
  store_history(1, 1.15);
  ok("save_localization_snapshot");
  EXPECT_EQ(rows("SELECT title, metadata_json FROM notifications"),
            std::vector<std::string>{fmt::format(
                R"(ИЛ вырос с 1,15 до 1,27|{{"il":1.2684,"prev_il":1.15,"period_end":"{}","markup_pct":27}})",
                local_day())});
}

TEST_F(LocalizationSnapshotTest, ACriticalAlertSendsTheEventOncePerDay) {
  // The single order leaves a central warehouse for Siberia, so nothing is local: the index is
  // 2.00 and the markup 100%.
  add_orders({{1, "Коледино", "Сибирский федеральный округ"}});
  EXPECT_EQ(ok("save_localization_snapshot"),
            R"({"snapshot_id":1,"notifications_created":1,"notifications_critical_created":1})");
  EXPECT_EQ(events(), (std::vector<app::testing::RecordedEvent>{
                          {"localization_critical_alerts_created", R"({"count":1,"source":"save_snapshot"})"}}));
  EXPECT_EQ(rows("SELECT type, title FROM notifications"),
            std::vector<std::string>{"localization_critical|🚨 ИЛ = 2,00 — наценка на логистику +100%"});
  // The second save of the day finds the alert already stored and creates none, so the event is
  // not sent again and the recorded list keeps its one entry.
  ok("save_localization_snapshot");
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(LocalizationSnapshotTest, AWarningOfTheMorningDoesNotStopACriticalAlertOfTheDay) {
  // SKU 1 has one local order of four and SKU 2 three of four, which puts the index in the warning
  // band.
  add_orders({{1, "Коледино", "ЦФО"}, {1, "Коледино", "СФО"}, {1, "Коледино", "СФО"}, {1, "Коледино", "СФО"},
              {2, "Коледино", "ЦФО"}, {2, "Коледино", "ЦФО"}, {2, "Коледино", "ЦФО"}, {2, "Коледино", "СФО"}});
  ok("save_localization_snapshot");  // 1.2 × 4 + 0.9 × 4 over 8: 1.1
  // Four more orders to Siberia leave SKU 1 with one local order of eight, and the index rises to
  // the critical band within the same day.
  add_orders({{1, "Коледино", "СФО"}, {1, "Коледино", "СФО"}, {1, "Коледино", "СФО"}, {1, "Коледино", "СФО"}});
  // The snapshot is the same row, yet the alert is new, because the stored warning carries another
  // kind in its source_id. A check by the day alone would hide the critical alert until tomorrow.
  EXPECT_EQ(ok("save_localization_snapshot"),
            R"({"snapshot_id":1,"notifications_created":1,"notifications_critical_created":1})");
  EXPECT_EQ(rows("SELECT type FROM notifications ORDER BY id"),
            (std::vector<std::string>{"localization_warning", "localization_critical"}));
  EXPECT_EQ(events().size(), 1u);
}

// The snapshot matters more than its alerts: the command still succeeds and returns the id of the
// stored row, with the failed notification left out of the counts.
TEST_F(LocalizationSnapshotTest, ANotificationThatCannotBeStoredIsReportedAndSkipped) {
  add_data_set_l();
  run("CREATE TRIGGER refuse BEFORE INSERT ON notifications BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The capture has to exist before the command runs, or the warning would go to the real error
  // stream and the list would be empty.
  console::Capture capture;
  EXPECT_EQ(ok("save_localization_snapshot"),
            R"({"snapshot_id":1,"notifications_created":0,"notifications_critical_created":0})");
  EXPECT_EQ(capture.lines(console::Stream::err),
            std::vector<std::string>{"warn: failed to insert localization notification localization_warning: refused"});
}

TEST_F(LocalizationSnapshotTest, AFailedStepWritesNothingAfterIt) {
  add_orders({{1, "Коледино", "СФО"}});
  // The trigger lets the computation finish and fails the write of the history row, which comes
  // before the notifications; the index here is critical, so an alert and an event would otherwise
  // have followed.
  run("CREATE TRIGGER refuse BEFORE INSERT ON localization_index_history BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(refused("save_localization_snapshot"), "Ошибка сохранения снапшота ИЛ: refused");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM notifications"), 0);
  // The trigger goes first, so that the history can be written again: if it stays empty now, that
  // is because the failed read of the orders stopped the command, not the trigger.
  run("DROP TRIGGER refuse; DROP TABLE order_route_days; DROP TABLE orders_geo");
  EXPECT_EQ(refused("save_localization_snapshot"), "Ошибка чтения заказов: no such table: orders_geo");
  EXPECT_EQ(integer("SELECT COUNT(*) FROM localization_index_history"), 0);
  // Covers both refusals: neither one sent the event of a critical alert.
  EXPECT_TRUE(events().empty());
}

TEST_F(LocalizationSnapshotTest, HistoryFromTheUtcDayDaysBackOn) {
  // These get the ids 1, 2 and 3 for yesterday, today and tomorrow by UTC; source and seller_id
  // are left to the table's defaults.
  for (const auto& [day, il] : {std::pair{-1, 1.0}, {0, 1.1}, {1, 1.2}}) {
    run(fmt::format("INSERT INTO localization_index_history (computed_at, computed_for_date, localization_index, "
                    "distribution_index, total_orders, local_orders, exception_orders) VALUES ('t', '{}', {}, 0.5, 3, "
                    "2, 1)",
                    app::test::utc_day(day), il));
  }
  // A second row for today with another source, so that one day holds two rows and their order
  // within it is seen.
  run(fmt::format("INSERT INTO localization_index_history (computed_at, computed_for_date, localization_index, "
                  "distribution_index, total_orders, local_orders, exception_orders, source) VALUES ('t', '{}', 1.3, "
                  "0, 0, 0, 0, 'wb_official')",
                  app::test::utc_day(0)));
  // With 0 days back the list begins at today's UTC date and has no upper end: tomorrow's row is
  // there and yesterday's is not. The newest day comes first, and of today's two rows the one with
  // id 4 stands before the one with id 2.
  EXPECT_EQ(ok("get_localization_history", R"({"daysBack":0})"),
            fmt::format(R"([{{"id":3,"computed_at":"t","computed_for_date":"{0}","seller_id":1,"localization_index":1.2,)"
                        R"("distribution_index":0.5,"total_orders":3,"local_orders":2,"exception_orders":1,"source":"computed"}},)"
                        R"({{"id":4,"computed_at":"t","computed_for_date":"{1}","seller_id":1,"localization_index":1.3,)"
                        R"("distribution_index":0.0,"total_orders":0,"local_orders":0,"exception_orders":0,"source":"wb_official"}},)"
                        R"({{"id":2,"computed_at":"t","computed_for_date":"{1}","seller_id":1,"localization_index":1.1,)"
                        R"("distribution_index":0.5,"total_orders":3,"local_orders":2,"exception_orders":1,"source":"computed"}}])",
                        app::test::utc_day(1), app::test::utc_day(0)));
  // One day further back takes in yesterday's row, so all four are returned.
  EXPECT_EQ(json::read<std::vector<analytics::LocalizationHistoryRow>>(
                ok("get_localization_history", R"({"daysBack":1})"), json::Use::stored_data)
                ->size(),
            4u);
  // The argument is unsigned, so a negative number is refused before any query, and leaving it out
  // is an error, not a default.
  EXPECT_EQ(refused("get_localization_history", R"({"daysBack":-1})"),
            "invalid args `daysBack` for command `get_localization_history`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(refused("get_localization_history"),
            "invalid args `daysBack` for command `get_localization_history`: command get_localization_history missing "
            "required key daysBack");
  // Comes last, since nothing after it could read the history.
  run("DROP TABLE localization_index_history");
  EXPECT_EQ(refused("get_localization_history", R"({"daysBack":0})"),
            "Ошибка чтения истории ИЛ: no such table: localization_index_history");
}

}  // namespace
}  // namespace quillon::logistics
