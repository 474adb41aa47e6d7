// The interval synchronisation through the dispatcher against the fake marketplace: refusals, the
// guard, a one-day run's lines, rows and raw answers, the day loop's failures and cancel, the
// optional passes' decisions, and the ends of runs that fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

// The lines of `all` that are in `wanted`, kept in the order of `all`.
std::vector<std::string> among(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
  std::vector<std::string> kept;
  for (const auto& line : all) {
    if (std::ranges::find(wanted, line) != wanted.end()) kept.push_back(line);
  }
  return kept;
}

// For lines that go on with a count, where only the start is worth fixing.
bool has_line(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::ranges::any_of(lines, [&](const std::string& line) { return line.starts_with(prefix); });
}

using RangeSync = RangeSyncTest;

// Sends requests that must be turned down before any work starts, then checks once at the end that
// none of them left a trace.
TEST_F(RangeSync, RefusalsChangeNothing) {
  struct Case {
    std::string arguments;
    std::string reply_start;
  };
  // The case ending on 2024-05-15 is refused because that is today in these tests, which makes 14
  // May the latest day allowed. The three cases with bad options use that valid day, so the
  // options are the only cause of refusal.
  const std::vector<Case> cases{
      {R"({"dateFrom":"2024-13-01","dateTo":"2024-05-01","options":null})", "❌ Неверный формат даты начала: "},
      {R"({"dateFrom":"2024-05-01","dateTo":"01.05.2024","options":null})", "❌ Неверный формат даты окончания: "},
      {R"({"dateFrom":"2024-05-10","dateTo":"2024-05-09","options":null})", "❌ Дата начала не может быть позже даты окончания"},
      {R"({"dateFrom":"2024-05-14","dateTo":"2024-05-15","options":null})", "❌ Дата окончания должна быть раньше сегодняшнего дня"},
      {R"({"dateFrom":"2024-05-14","dateTo":"2024-05-14","options":{"load_compliance":true,"load_compliance":false}})",
       "invalid args `options` for command `sync_data_range`: "},
      {R"({"dateFrom":"2024-05-14","dateTo":"2024-05-14","options":{"load_compliance":"true"}})",
       "invalid args `options` for command `sync_data_range`: "},
      {R"({"dateFrom":"2024-05-14","dateTo":"2024-05-14","options":[true,false,true]})",
       "invalid args `options` for command `sync_data_range`: "},
  };
  for (const Case& c : cases) {
    const auto answer = harness_.invoke("sync_data_range", c.arguments);
    EXPECT_FALSE(answer.ok) << c.arguments;
    // Only the start is compared, as some replies go on with the reason for the refusal.
    EXPECT_TRUE(answer.body.starts_with(c.reply_start)) << c.arguments << " → " << answer.body;
  }
  // Switched off after the loop, so that the cases above are refused for their arguments and not
  // for the lost connection.
  state_->app_status.with([](AppStatus& s) { s.wildberries_connected = false; });
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, "❌ Не подключен к Wildberries");
  // These checks cover all the refusals together: no run recorded, nothing asked of the
  // marketplace, nothing logged, and the syncing flag not left on.
  EXPECT_TRUE(rows("SELECT id FROM sync_log").empty());
  EXPECT_TRUE(fake_->requests().empty());
  EXPECT_TRUE(log_lines().empty());
  EXPECT_FALSE(status().is_syncing);
}

// Pins down the log of a plain run with both optional passes off, followed by the recorded run and
// the final status.
TEST_F(RangeSync, OneDayRunLogsItsStretchesInOrderAndEndsOk) {
  const auto answer = sync("2024-05-14", "2024-05-14");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "\"OK\"");
  const auto lines = log_lines();
  const std::vector<std::string> expected{
      "ℹ️  📅 Интервальная синхронизация: 2024-05-14 — 2024-05-14",
      "ℹ️  Загрузка профиля пользователя...",
      "📊 Чтение констант, атрибутов и планов из БД...",
      "📦 💰 Финотчёт 2024-05-14 → 2024-05-14 грузится в ФОНЕ параллельно с рекламой/аналитикой/складом (weekly-блок "
      "одним запросом, 1/мин)...",
      "📦 📢 Загрузка рекламной статистики за весь период 2024-05-14 → 2024-05-14 (batch chunked)...",
      "⏳ 📊 Per-day цикл: аналитика + остатки × 1 день",
      "ℹ️  📅 Загрузка дня 1 / 1: 2024-05-14",
      "📦 📦 Загрузка платного хранения (1 день, 1 чанк по 8 дней)...",
      "📦 📥 Загрузка платной приёмки (1 день, 1 чанк по 31 дню)...",
      "📦 💸 Загрузка фактических рекламных расходов (1 день, 1 чанк)...",
      "ℹ️  ⏳ Дожидаемся фоновой загрузки финансового отчёта...",
      "📦 📊 Агрегация финансовых отчётов → normalized_metrics (2024-05-14 → 2024-05-14)...",
      "ℹ️  ⚖️ Compliance sync пропущен (toggle «Дозорник» выключен)",
      "ℹ️  📬 Reputation sync пропущен (toggle «Вестовик» выключен)",
      "✅ Интервальная синхронизация полностью завершена!",
      "📢 Данные обновлены за период 2024-05-14 — 2024-05-14",
  };
  // Since among() keeps the log's own order and any repeats, equality means that each expected
  // line appears exactly once and in this sequence. Other lines may stand between them.
  EXPECT_EQ(among(lines, expected), expected);
  // With the check after it, this makes the announcement the very first line and the notice of
  // updated data the very last, so nothing may be logged outside them.
  EXPECT_EQ(lines.front(), expected.front());
  EXPECT_EQ(lines.back(), expected.back());
  EXPECT_TRUE(has_line(lines, "✅ Констант: "));
  EXPECT_TRUE(has_line(lines, "📊    ✅ 2024-05-14 — метрик: "));
  EXPECT_TRUE(has_line(lines, "✅ 💰 Получено "));
  EXPECT_TRUE(has_line(lines, "✅ 📊 Агрегировано "));
  // The times themselves are not fixed, only their length: a date and time such as 2024-05-15
  // 12:00:00 has 19 characters. A single row also shows that the run updates its own record
  // instead of adding a second one at the end.
  EXPECT_EQ(rows("SELECT status, message, date_from, date_to, length(started_at), length(finished_at) FROM sync_log"),
            (std::vector<std::string>{"success|OK|2024-05-14|2024-05-14|19|19"}));
  const AppStatus after = status();
  EXPECT_FALSE(after.is_syncing);
  EXPECT_EQ(after.message, "✅ Интервальная синхронизация завершена (2024-05-14 — 2024-05-14)");
  // Local time (+3 h) at the end, after the run's pauses.
  EXPECT_TRUE(after.last_sync && after.last_sync->starts_with("2024-05-15 12:0")) << after.last_sync.value_or("none");
}

// Syncs the same day twice and requires the second run to leave the index of raw answers and the
// row counts where the first put them.
TEST_F(RangeSync, RawAnswersAndTablesAreTheSameAfterASecondRun) {
  // Gives the day orders of its own, since orders and orders_geo are among the tables that must
  // have rows below.
  script_orders_of("2024-05-14", 2);
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok);
  const auto raw = rows("SELECT endpoint, api_version, params_json FROM raw_index ORDER BY endpoint");
  const std::vector<std::string> tables{"campaign_stats", "stocks_products", "analytics", "normalized_metrics",
                                        "financial_reports", "orders", "orders_geo"};
  std::vector<std::int64_t> counts;
  // Filled in the order of tables, so the same index serves both in the loops below.
  for (const auto& table : tables) counts.push_back(integer("SELECT count(*) FROM " + table));
  // The parameters are part of what identifies a stored answer, and their form differs by
  // endpoint: analytics and stocks are kept per date, campaigns and finance per period, and orders
  // by start date with a flag. The match is on the exact JSON text, so the order of the keys
  // matters too.
  EXPECT_TRUE(std::ranges::find(raw, "wb_analytics|v2|{\"date\":\"2024-05-14\"}") != raw.end()) << ::testing::PrintToString(raw);
  EXPECT_TRUE(std::ranges::find(raw, "wb_stocks|v3|{\"date\":\"2024-05-14\"}") != raw.end());
  EXPECT_TRUE(std::ranges::find(raw, "wb_campaigns|v3|{\"date_from\":\"2024-05-14\",\"date_to\":\"2024-05-14\"}") != raw.end());
  EXPECT_TRUE(std::ranges::find(raw, "wb_financial|v1|{\"date_from\":\"2024-05-14\",\"date_to\":\"2024-05-14\"}") != raw.end());
  EXPECT_TRUE(std::ranges::find(raw, "wb_orders|v1|{\"date_from\":\"2024-05-14\",\"flag\":1}") != raw.end());
  // An empty table would pass the comparison after the second run without showing anything, so
  // each must have rows first.
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_GT(counts[i], 0) << tables[i];

  ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok);
  // A changed parameter text would make the repeated answer look like a new one and add a row
  // here.
  EXPECT_EQ(rows("SELECT endpoint, api_version, params_json FROM raw_index ORDER BY endpoint"), raw);
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Rows added again instead of replaced would raise the count above that of the first run.
    EXPECT_EQ(integer("SELECT count(*) FROM " + tables[i]), counts[i]) << tables[i];
  }
}

}  // namespace
}  // namespace quillon::app::testing
