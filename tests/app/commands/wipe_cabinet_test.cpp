// The seller-cabinet wipe through the command table: what it empties, resets, seeds again and keeps,
// the marketplace connection taken out of the profile files, the status and the live view it
// forgets, and the refusals.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/realtime/realtime_command.h"
#include "app/startup/metric_sums_start.h"
#include "core/console.h"
#include "core/time/clock.h"
#include "tests/app/commands/clearing_test_support.h"
#include "tests/app/support/kept_metric_sums.h"
#include "tests/app/support/working_folder.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

namespace fs = std::filesystem;

// The tables that must be empty after a wipe and unchanged after a refused one. raw_index is not
// among them, so the tests count it separately.
const std::vector<std::string_view> cabinet_tables = {
    "normalized_metrics", "orders",        "orders_geo",      "financial_reports", "campaign_stats",
    "stocks_products",    "stocks_sizes_offices", "analytics", "supplies",         "known_skus",
    "sync_log",           "event_skus",    "chart_events",    "dds_transactions",  "plan_values",
    "product_attributes", "notifications",
};

// seller_a has two marketplaces and seller_b only Wildberries, so one wipe shows both that a
// neighbouring connection survives and that a seller left with none still keeps its entry.
const std::string two_sellers =
    R"({"sellers":[{"id":"seller_a","name":"a","marketplaces":{"wildberries":{"token":"T1"},"ozon":{"token":"O"}}},)"
    R"({"id":"seller_b","name":"b","marketplaces":{"wildberries":{"token":"T2","active":true}}}],)"
    R"("spreadsheet_id":"abc"})";

// Compared byte for byte, so the layout counts too: two-space indents, no newline at the end, and
// keys in alphabetical order, which puts "marketplaces" before "name" although the input has them
// the other way round.
const std::string two_sellers_cleared = R"({
  "sellers": [
    {
      "id": "seller_a",
      "marketplaces": {
        "ozon": {
          "token": "O"
        }
      },
      "name": "a"
    },
    {
      "id": "seller_b",
      "marketplaces": {},
      "name": "b"
    }
  ],
  "spreadsheet_id": "abc"
})";

// Binary mode keeps the bytes as they are on disk for exact comparison. A file that cannot be
// opened reads as an empty string, so a missing profile shows up as a text mismatch.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the text is
// written out before the next command reads it.
void write_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The vault's profile path is set once per process, as start-up does.
fs::path vault_profile() { return vault::profile_file_path(); }

// Starts each test with a filled cabinet: marketplace and user rows, raw answers, cursors with
// progress, a profile holding two Wildberries connections and a connected status. A test that
// needs another profile or status overwrites it in its body.
class WipeCabinetTest : public test::ClearingTest {
 protected:
  // The members below are initialised before this body runs, so the profile path is known and the
  // working folder is in place when the files are written.
  WipeCabinetTest() {
    fill_marketplace_tables();
    fill_user_tables();
    raw_bytes = store_raw_answers();
    set_cursor_progress();
    write_file(profile, two_sellers);
    state().app_status.with([](AppStatus& status) {
      status.wildberries_connected = true;
      status.message = "Готово";
      status.wb_seller_name = "Магазин";
    });
  }
  // The profile path is shared by the whole process, so a file left here would reach the next
  // test.
  ~WipeCabinetTest() override { fs::remove(profile); }

  // The table name goes into the SQL text as it is, so pass only fixed names from the tests.
  std::int64_t rows_in(std::string_view table) { return integer(fmt::format("SELECT count(*) FROM {}", table)); }
  // Counts cannot be negative, so a total of zero proves that each table is empty.
  std::int64_t cabinet_rows() {
    std::int64_t total = 0;
    for (std::string_view table : cabinet_tables) total += rows_in(table);
    return total;
  }

  const fs::path profile = vault_profile();
  // Relative paths resolve here, which lets a test place a second "user_profile.json" beside the
  // vault's own.
  testing::ScopedWorkingFolder working_folder{root() / "cwd"};
  // What store_raw_answers returned; the wipe has to report the same number as raw_bytes_freed.
  std::int64_t raw_bytes = 0;
};

TEST_F(WipeCabinetTest, EmptiesTheCabinetResetsTheCursorsAndTakesTheConnectionOut) {
  EXPECT_EQ(ok("wipe_cabinet_data"),
            fmt::format(R"({{"wb_token_cleared":true,"raw_files_deleted":2,"raw_bytes_freed":{},"raw_index_rows":2,)"
                        R"("cursors_reset":6}})",
                        raw_bytes));
  EXPECT_EQ(cabinet_rows(), 0);
  EXPECT_EQ(rows_in("raw_index"), 0);
  EXPECT_EQ(raw_files(), 0u);
  EXPECT_EQ(cursors_with_progress(), 0);
  // Reference tables are not cabinet data and must still have rows after the wipe.
  EXPECT_GT(rows_in("global_constants"), 0);
  EXPECT_GT(rows_in("metrics_help"), 0);

  EXPECT_EQ(file_text(profile), two_sellers_cleared);
  // The permissions are compared as a whole, so a single group or other bit fails the test: the
  // rewritten profile still holds tokens, such as seller_a's Ozon one.
  EXPECT_EQ(fs::status(profile).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(profile.string() + ".tmp"));

  const AppStatus status = state().app_status.copy();
  EXPECT_FALSE(status.wildberries_connected);
  EXPECT_EQ(status.message, "Данные кабинета удалены. Подключите новый кабинет.");
  EXPECT_EQ(events(), (std::vector<std::string>{"cabinet_wiped true"})) << "every page drops the old cabinet's figures";

  // A second wipe finds no token, file or index row, yet cursors_reset is 6 again: it counts the
  // cursors set back, not those that had progress.
  EXPECT_EQ(ok("wipe_cabinet_data"),
            R"({"wb_token_cleared":false,"raw_files_deleted":0,"raw_bytes_freed":0,"raw_index_rows":0,"cursors_reset":6})");
}

TEST_F(WipeCabinetTest, LeavesTheLedgerAsANewVaultHasItAndNothingOfTheOldCabinetInMemory) {
  write_file(profile, R"({"sellers":[{"id":"a","name":"a","marketplaces":{"wildberries":{"token":"T",)"
                      R"("last_validated":null,"active":true,"additional_params":{}}}}],"spreadsheet_id":null})");
  // An account added by the user, to tell a ledger that is seeded again from one that merely keeps
  // its rows.
  run("INSERT INTO dds_accounts (name, acc_type) VALUES ('Счёт старого кабинета', 'bank')");
  state().app_status.with([](AppStatus& status) {
    status.last_sync = "2024-06-12 10:05:00";
    status.wb_token_last_validated = "2024-06-01 08:00:00";
  });
  // Today's live view of the old cabinet, computed a moment ago.
  realtime::RealtimeToday today;
  today.orders_today = 7;
  state().realtime_cache.replace(std::make_shared<const realtime::RealtimeCacheEntry>(
      realtime::RealtimeCacheEntry{std::move(today), time::active_clock().now()}));

  ok("wipe_cabinet_data");
  // Both times were set above, so the nulls here show that the wipe cleared them.
  EXPECT_EQ(ok("get_status"),
            R"({"google_connected":false,"wildberries_connected":false,"last_sync":null,)"
            R"("message":"Данные кабинета удалены. Подключите новый кабинет.","is_syncing":false,)"
            R"("wb_seller_name":null,"wb_token_last_validated":null})");
  EXPECT_EQ(refused("get_realtime_today"),
            "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».");
  // Checked after the refused read, so it also shows that the read put no new entry in the cache.
  EXPECT_EQ(state().realtime_cache.copy(), nullptr);

  // The ten accounts of a new vault, and the ledger takes an operation at once.
  const std::string accounts = ok("dds_get_accounts");
  EXPECT_EQ(integer("SELECT count(*) FROM dds_accounts"), 10);
  EXPECT_EQ(accounts.find("Счёт старого кабинета"), std::string::npos);
  EXPECT_EQ(integer("SELECT count(*) FROM dds_categories"), 22);
  // The ids are looked up because the seeded rows need not start again at 1 after the old ones are
  // deleted.
  const std::int64_t account = integer("SELECT min(id) FROM dds_accounts");
  const std::int64_t category = integer("SELECT min(id) FROM dds_categories WHERE parent_id IS NOT NULL");
  ok("dds_save_transaction", fmt::format(R"({{"tx":{{"date":"2024-07-01","direction":"income","amount":400,)"
                                         R"("account_id":{},"category_id":{}}}}})",
                                         account, category));
}

TEST_F(WipeCabinetTest, TheKeptMetricSumsGoWithTheRowsAndStayKept) {
  // The fixture's rows came past the sums, which the start's check builds again.
  ASSERT_FALSE(keep_metric_sums_at_start(db()).error);
  // Without this check, the zero counts below would also pass if no sums had been built.
  ASSERT_GT(rows_in("metric_month_sums"), 0);
  ok("wipe_cabinet_data");
  for (std::string_view table : {"metric_day_sums", "metric_month_sums", "weighted_day_sums", "weighted_month_sums"}) {
    EXPECT_EQ(rows_in(table), 0) << table;
  }
  test::expect_kept_sums_match(db());
}

TEST_F(WipeCabinetTest, RefusedWhileASynchronisationRunsOrATableKeepsItsRowsChangingNothing) {
  // Takes the total before the three refusals. Each one is lifted before the next is set up, so
  // that every call is stopped by its own cause, and the state is compared once at the end.
  const auto rows_before = cabinet_rows();
  EXPECT_GT(rows_before, 0);
  state().app_status.with([](AppStatus& status) { status.is_syncing = true; });
  EXPECT_EQ(refused("wipe_cabinet_data"),
            "Идёт синхронизация — удалить данные кабинета можно после её окончания или отмены.");
  state().app_status.with([](AppStatus& status) { status.is_syncing = false; status.cabinet_rewrite = CabinetRewrite::wipe; });
  EXPECT_EQ(refused("wipe_cabinet_data"), "Удаление данных кабинета уже выполняется.");
  EXPECT_EQ(state().app_status.copy().cabinet_rewrite, CabinetRewrite::wipe) << "the other wipe still holds it";
  state().app_status.with([](AppStatus& status) { status.cabinet_rewrite.reset(); });
  // A row trigger fires only when a row is deleted, so this relies on the fixture having filled
  // known_skus. The RAISE text becomes the tail of the error answer.
  run("CREATE TRIGGER keep_skus BEFORE DELETE ON known_skus BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(refused("wipe_cabinet_data"), "Ошибка очистки таблиц кабинета: refused");

  // The total must match in full: rows deleted from other tables before known_skus failed have to
  // come back.
  EXPECT_EQ(cabinet_rows(), rows_before);
  EXPECT_EQ(rows_in("raw_index"), 2);
  EXPECT_EQ(raw_files(), 2u);
  EXPECT_EQ(cursors_with_progress(), 6);
  EXPECT_EQ(file_text(profile), two_sellers);
  EXPECT_TRUE(state().app_status.copy().wildberries_connected);
  EXPECT_EQ(events(), std::vector<std::string>{}) << "a refused wipe announces nothing";
}

TEST_F(WipeCabinetTest, AMalformedProfileIsReportedAndSkipped) {
  // The relative name puts this file in the working folder, so the command meets two profiles, one
  // broken and one valid.
  write_file("user_profile.json", R"({"sellers":[)");
  console::Capture capture;
  // The flag is still true because the vault's own profile is valid and loses its tokens.
  EXPECT_TRUE(ok("wipe_cabinet_data").starts_with(R"({"wb_token_cleared":true,)"));
  const auto lines = capture.lines(console::Stream::err);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("⚠️  clear_wb_token_in_profile: ")) << lines[0];
  EXPECT_NE(lines[0].find(" — Парсинг профиля: "), std::string::npos) << lines[0];
  // The broken text stays byte for byte, so the user can still repair it.
  EXPECT_EQ(file_text("user_profile.json"), R"({"sellers":[)");
  EXPECT_EQ(file_text(profile), two_sellers_cleared);
}

TEST_F(WipeCabinetTest, TheVaultsProfileReachedAsTheWorkingFoldersIsHandledOnce) {
  // With the working folder set to the vault's data folder, the relative and the vault path name
  // the same file.
  testing::ScopedWorkingFolder in_vault_data{profile.parent_path()};
  console::Capture capture;
  EXPECT_TRUE(ok("wipe_cabinet_data").starts_with(R"({"wb_token_cleared":true,)"));
  EXPECT_EQ(file_text(profile), two_sellers_cleared);
  EXPECT_TRUE(capture.lines(console::Stream::err).empty());
}

TEST_F(WipeCabinetTest, AProfileWithoutAConnectionIsNotWritten) {
  // The shapes in turn: no sellers, sellers as an object, sellers with no Wildberries entry or of
  // the wrong type, and an array at the top level. None counts as a connection, and none is an
  // error.
  for (std::string_view text : {R"({"spreadsheet_id":"abc"})", R"({"sellers":{"wildberries":{}}})",
                                R"({"sellers":[{"id":"a","marketplaces":{"ozon":{}}},{"marketplaces":[]},1]})",
                                R"([{"marketplaces":{"wildberries":{}}}])"}) {
    write_file(profile, text);
    EXPECT_TRUE(ok("wipe_cabinet_data").starts_with(R"({"wb_token_cleared":false,)")) << text;
    // The compact text must survive. A rewrite would indent it as in two_sellers_cleared, so
    // equality shows that the file was not written.
    EXPECT_EQ(file_text(profile), text);
  }
  // A missing profile gives the same answer as one without a connection.
  fs::remove(profile);
  EXPECT_TRUE(ok("wipe_cabinet_data").starts_with(R"({"wb_token_cleared":false,)"));
}

}  // namespace
}  // namespace quillon::app
