// connect_google and export_to_google_sheets through the dispatcher, against the fake Google, with a
// valid token already stored (the sign-in itself is tested in tests/market/google and end to end).

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/google/metrics_sheet.h"
#include "core/console.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "market/google/google_hosts.h"
#include "market/google/token_store.h"
#include "tests/app/analytics/analytics_store_support.h"
#include "tests/app/support/invoke_harness.h"
#include "tests/fakes/fake_google/fake_google.h"
#include "tests/support/system_test_support.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;
using analytics::test::ok;
using testing::InvokeHarness;

// The profile and token paths are set once per process, as start-up does; every test starts them empty.
void reset_vault_files() {
  // Removing a file that does not exist is no error, so this also works before anything has been
  // written.
  for (const fs::path& file : {vault::profile_file_path(), vault::token_enc_file_path(), vault::token_json_file_path()}) {
    fs::remove(file);
  }
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_profile(const std::string& text) { std::ofstream(vault::profile_file_path(), std::ios::binary) << text; }

// Gives each test its own fake server, a base URL variable pointing at it, a stored token and a
// state on the test's database. The harness shares state_, so what a test changes there is seen by
// the next command, and what a command changes can be read back.
class GoogleCommands : public analytics::test::AnalyticsStoreTest {
 protected:
  // fake_ has to be declared before base_, because members are initialised in the order of
  // declaration and base_ takes its address from the running server.
  GoogleCommands() : fake_(fakes::FakeGoogle::start().value()), base_(market::google_base_url_variable, fake_->base_url().c_str()) {
    // Must come before the token is saved, or it would delete it again.
    reset_vault_files();
    // The token is stamped with the active clock's time in whole seconds, as the tests count on it
    // being current.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(time::active_clock().now().utc.time_since_epoch()).count();
    token_ = fake_->issue_access_token();
    const market::TokenFiles files{.encrypted = vault::token_enc_file_path(), .legacy = vault::token_json_file_path()};
    EXPECT_TRUE(market::save_google_token({token_, "1//r", 3600, "Bearer", now}, files));
    state_->db = shared_db();
  }

  webview::Answer call(std::string_view command, std::string_view arguments) { return harness_.invoke(command, arguments); }

  // The app_log lines since the last call of this.
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    const auto events = harness_.events();
    // Starts where the last call stopped. seen_ counts events of all names, so it stays a valid
    // index even when some are not log lines.
    for (std::size_t i = seen_; i < events.size(); ++i) {
      // The payload is a JSON string; reading it takes off the quotes and the escapes.
      if (events[i].name == "app_log") lines.push_back(json::read<std::string>(events[i].payload, json::Use::stored_data).value());
    }
    seen_ = events.size();
    return lines;
  }

  void connected() {
    // Sets the flag alone, without connect_google, so the log and the server's list of requests
    // stay empty.
    state_->app_status.with([](AppStatus& status) { status.google_connected = true; });
  }

  std::unique_ptr<fakes::FakeGoogle> fake_;
  quillon::testing::ScopedEnv base_;
  std::string token_;
  std::shared_ptr<AppState> state_ = InvokeHarness::start_state();
  InvokeHarness harness_{state_};
  std::size_t seen_ = 0;
};

TEST_F(GoogleCommands, ConnectRewritesTheProfileSortedAndPrivateAndMarksGoogleConnected) {
  fake_->add_spreadsheet("NEW");
  // The keys are out of order on purpose, also inside the seller, and "b" is a key of no concern
  // to the command.
  write_profile(R"({"spreadsheet_id": "OLD", "sellers": [{"name": "Магазин", "id": "s1", "marketplaces": {}}], "b": 1.5})");
  const auto answer = call("connect_google", R"({"sheetsId":"NEW"})");
  EXPECT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "true");
  const std::string profile = file_text(vault::profile_file_path());
  // The whole text is compared: keys sorted at each level, two spaces of indent, no newline at the
  // end, and "b" carried through unchanged.
  EXPECT_EQ(profile,
            "{\n  \"b\": 1.5,\n  \"sellers\": [\n    {\n      \"id\": \"s1\",\n      \"marketplaces\": {},\n"
            "      \"name\": \"Магазин\"\n    }\n  ],\n  \"spreadsheet_id\": \"NEW\"\n}");
  struct stat info{};
  ASSERT_EQ(::stat(vault::profile_file_path().c_str(), &info), 0);
  // Only the nine permission bits are compared, as st_mode also holds the file type.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  // Position 1 is right after the opening brace, so this also says that the key comes first.
  EXPECT_EQ(call("get_status", "{}").body.find(R"("google_connected":true)"), 1u);
  EXPECT_EQ(state_->app_status.copy().message, "✅ Подключен к Google Sheets");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{
                             "ℹ️  Подключение к Google Sheets...", "ℹ️  Используется ID таблицы из UI",
                             "ℹ️  Авторизация в Google...", "✅ Авторизация в Google успешна",
                             "ℹ️  Проверка доступа к таблице NEW...", "✅ Доступ к таблице подтвержден",
                             "ℹ️  Сохранение нового ID таблицы в профиль...", "✅ Подключение к Google Sheets завершено"}));

  // An empty id means "use the stored one". The profile already holds NEW, so nothing needs saving
  // and the file stays the same.
  EXPECT_EQ(call("connect_google", R"({"sheetsId":""})").body, "true");
  const auto again = log_lines();
  EXPECT_NE(std::ranges::find(again, "✅ ID таблицы загружен из профиля"), again.end());
  EXPECT_NE(std::ranges::find(again, "✅ ID таблицы в профиле уже актуален"), again.end());
  EXPECT_EQ(file_text(vault::profile_file_path()), profile);
  // The access token must not appear in the log.
  for (const std::string& line : again) EXPECT_EQ(line.find(token_), std::string::npos);
}

TEST_F(GoogleCommands, ConnectRefusals) {
  fake_->add_spreadsheet("NEW");
  // This spreadsheet exists but is not shared, so the request for it is refused.
  fake_->add_spreadsheet("PRIVATE", {}, /*shared=*/false);
  // The empty text stands for no profile file at all, which holds in the first round because the
  // constructor removed it.
  for (const std::string profile : {"", R"({"sellers": [], "spreadsheet_id": ""})"}) {
    if (!profile.empty()) write_profile(profile);
    const auto answer = call("connect_google", R"({"sheetsId":""})");
    EXPECT_EQ(answer.body, "Google Sheets ID не настроен в профиле и не введён в UI.");
    // The opening line alone: without an id the command stops before signing in.
    EXPECT_EQ(log_lines(), std::vector<std::string>{"ℹ️  Подключение к Google Sheets..."});
  }

  const std::string kept = R"({"sellers": [], "spreadsheet_id": "OLD"})";
  write_profile(kept);
  const auto denied = call("connect_google", R"({"sheetsId":"PRIVATE"})");
  EXPECT_FALSE(denied.ok);
  // rfind from position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(denied.body.rfind("Ошибка доступа к таблице: ", 0), 0u) << denied.body;
  EXPECT_EQ(log_lines().back(), "❌ " + denied.body);
  EXPECT_FALSE(state_->app_status.copy().google_connected);
  // The new id is saved only once access is confirmed, so the old one survives a refusal.
  EXPECT_EQ(file_text(vault::profile_file_path()), kept);

  // The id comes with the call and access is granted, so the unreadable profile first matters when
  // the id is saved. The text is then left as it was, and Google is not marked as connected.
  write_profile("{not json");
  const auto broken = call("connect_google", R"({"sheetsId":"NEW"})");
  EXPECT_EQ(broken.body.rfind("Ошибка сохранения ID таблицы в профиль: Ошибка сохранения профиля: ", 0), 0u) << broken.body;
  EXPECT_EQ(file_text(vault::profile_file_path()), "{not json");
  EXPECT_FALSE(state_->app_status.copy().google_connected);

  fs::remove(vault::profile_file_path());
  EXPECT_EQ(call("connect_google", R"({"sheetsId":"NEW"})").body, "true");
  // With no file to extend, a new profile is made with an empty list of sellers.
  EXPECT_EQ(file_text(vault::profile_file_path()), "{\n  \"sellers\": [],\n  \"spreadsheet_id\": \"NEW\"\n}");
}

TEST_F(GoogleCommands, ExportRefusesWithoutAConnectionAndUnknownTabsAfterThePeriod) {
  write_profile(R"({"sellers": [], "spreadsheet_id": "S"})");
  // The stored token and the spreadsheet id do not count as a connection; the flag in the status
  // decides, and no request is sent.
  EXPECT_EQ(call("export_to_google_sheets", R"({"tabName":"campaign_stats"})").body, "❌ Не подключен к Google Sheets");
  EXPECT_TRUE(fake_->requests().empty());
  connected();
  fake_->add_spreadsheet("S");
  EXPECT_EQ(call("export_to_google_sheets", R"({"tabName":"Analytics"})").body, "Неизвестная таблица: Analytics");
  // These are the lines of both calls, so the refusal without a connection logged nothing.
  EXPECT_EQ(log_lines(), std::vector<std::string>{"ℹ️  Экспорт 'Analytics' в Google Sheets..."});
}

TEST_F(GoogleCommands, ExportOfCampaignStatsWritesTheHeaderAndTheRowsOfThePeriod) {
  write_profile(R"({"sellers": [], "spreadsheet_id": "S"})");
  connected();
  fake_->add_spreadsheet("S");
  // The first and last dates here, 1 and 12 May, are the bounds of the period to export, even
  // though another table is exported.
  analytics::test::ok(analytics::insert_normalized_metric(
      db(), std::vector<market::NormalizedMetricRow>{{"2024-05-01", 1, "a", "m", 1, "шт", "api"},
                                                     {"2024-05-12", 1, "a", "m", 2, "шт", "api"}}));
  std::vector<analytics::CampaignStatRow> stats;
  for (int day = 1; day <= 12; ++day) {
    analytics::CampaignStatRow row{};
    // Padded to two digits, so that comparing dates as text gives the order of the days:
    // "2024-05-02" comes before "2024-05-12".
    row.date = fmt::format("2024-05-{:02}", day);
    row.advert_id = 10;
    row.nm_id = 5;
    // Looks like a formula; it must reach the sheet as the same text, which is checked below in
    // the fourth column.
    row.nm_name = "=HYPERLINK(\"x\")";
    row.views = 100;
    stats.push_back(row);
  }
  analytics::CampaignStatRow outside{};
  // After the last metric date, so this thirteenth row must stay out of the export.
  outside.date = "2024-06-01";
  stats.push_back(outside);
  analytics::test::ok(analytics::upsert_campaign_stat(db(), stats));

  const auto answer = call("export_to_google_sheets", R"({"tabName":"campaign_stats"})");
  EXPECT_EQ(answer.body, "\"OK\"");
  EXPECT_EQ(log_lines().back(), "✅ Экспортировано 12 записей 'campaign_stats' в Google Sheets");
  const auto tab = fake_->tab("S", "CampaignStats").value();
  // The header and twelve rows.
  ASSERT_EQ(tab.size(), 13u);
  EXPECT_EQ(tab[0][0], "Дата");
  EXPECT_EQ(tab[0].size(), 14u);
  // The last row is the latest day, so the rows go up by date.
  EXPECT_EQ(tab[12][0], "2024-05-12");
  EXPECT_EQ(tab[1][3], "=HYPERLINK(\"x\")");

  fake_->fail_sheets_call(4, 500);
  const auto failed = call("export_to_google_sheets", R"({"tabName":"campaign_stats"})");
  EXPECT_EQ(failed.body.rfind("Ошибка записи в Google Sheets: ", 0), 0u) << failed.body;
  // The failed export has not cost the tab any of its rows.
  EXPECT_EQ(fake_->tab("S", "CampaignStats")->size(), 13u);
}

TEST_F(GoogleCommands, AnEmptyMetricsTableExportsWithEmptyBounds) {
  write_profile(R"({"sellers": [], "spreadsheet_id": "S"})");
  connected();
  // The tab already has another header and one dated row, to show what an export with no period
  // replaces.
  fake_->add_spreadsheet("S", {{"NormalizedMetrics", {{"old"}, {"2024-01-01", "1"}}}});
  // Must exist before the call, since it collects what is printed during its lifetime.
  const console::Capture printed;
  EXPECT_EQ(call("export_to_google_sheets", R"({"tabName":"normalized_metrics"})").body, "\"OK\"");
  // Both dates are empty, so nothing stands on either side of the dash.
  EXPECT_EQ(printed.lines(console::Stream::out).at(1), "📊 Перезапись листа 'NormalizedMetrics' за период  — ");
  // The header is rewritten, but the old row stays, as no date falls within empty bounds.
  EXPECT_EQ(fake_->tab("S", "NormalizedMetrics").value(),
            (fakes::FakeRows{{"Дата", "Товар ID", "Товар Название", "Метрика", "Значение", "Единица", "Источник"},
                             {"2024-01-01", "1"}}));
}

TEST(MetricsSheet, RowsKeepTheirWidthAndKinds) {
  // JSON has no NaN, so the value is written as null. The cell is kept, or the unit and the source
  // would move one column to the left; -7 stays a number.
  const auto rows = metrics_to_sheet_rows({{"2024-05-01", -7, "Товар", "m", std::numeric_limits<double>::quiet_NaN(), "руб", "api"}});
  EXPECT_EQ(json::write(rows).value(), R"([["2024-05-01",-7,"Товар","m",null,"руб","api"]])");
}

}  // namespace
}  // namespace quillon::app
