// The smaller sync commands through the dispatcher against the fake marketplace: the sync gaps, the
// token connection, the SKU refresh and the two supply commands, with their refusals and what a
// failure leaves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/sync/gaps.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

// Feeds compute_sync_gaps directly, without a database. The days that count run from the earliest
// valid day, covered or asked for, through yesterday, and the covered ones are taken out. With
// 2024-03-01 to 03-03 covered and today 2024-03-10, that leaves 03-04 to 03-09, 6 days. With no
// valid day at all it is a cold start and nothing is to be fetched. Coverage of today alone starts
// after yesterday, so it leaves no gap either.
TEST(SyncGapsOf, CoveredDaysAndRuns) {
  struct Case {
    std::vector<DayRange> covered;
    std::string today;
    std::string json;
    std::vector<DayRange> unsynced = {};
  };
  const std::vector<Case> cases{
      {{{"2024-03-01", "2024-03-03"}}, "2024-03-10",
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-03",)"
       R"("missing_days":6,"ranges":[["2024-03-04","2024-03-09"]],"total_days_to_fetch":6})"},
      {{}, "2024-03-10",
       R"({"cold_start":true,"yesterday":"2024-03-09","coverage_from":null,"coverage_to":null,"missing_days":0,)"
       R"("ranges":[],"total_days_to_fetch":0})"},
      {{{"2024-03-01", "2024-03-02"}, {"2024-03-05", "2024-03-05"}}, "2024-03-08",
       R"({"cold_start":false,"yesterday":"2024-03-07","coverage_from":"2024-03-01","coverage_to":"2024-03-05",)"
       R"("missing_days":4,"ranges":[["2024-03-03","2024-03-04"],["2024-03-06","2024-03-07"]],"total_days_to_fetch":4})"},
      {{{"2024-03-10", "2024-03-10"}}, "2024-03-10",
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-10","coverage_to":"2024-03-10",)"
       R"("missing_days":0,"ranges":[],"total_days_to_fetch":0})"},
      {{{"2024-03-05", "2024-03-01"}, {"2024-13-01", "2024-13-02"}, {"01.03.2024", "2024-03-02"}}, "2024-03-10",
       R"({"cold_start":true,"yesterday":"2024-03-09","coverage_from":null,"coverage_to":null,"missing_days":0,)"
       R"("ranges":[],"total_days_to_fetch":0})"},
      // A first run that did not succeed: nothing covered, its days and all after them to fetch; a
      // reversed pair and a day that is no date ask for nothing.
      {{}, "2024-03-10",
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":null,"coverage_to":null,"missing_days":5,)"
       R"("ranges":[["2024-03-05","2024-03-09"]],"total_days_to_fetch":5})",
       {{"2024-03-05", "2024-03-06"}, {"2024-03-07", "2024-03-02"}, {"2024-02-30", "2024-03-09"}}},
      // Then a success of one later day.
      {{{"2024-03-08", "2024-03-08"}}, "2024-03-10",
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-08","coverage_to":"2024-03-08",)"
       R"("missing_days":4,"ranges":[["2024-03-05","2024-03-07"],["2024-03-09","2024-03-09"]],"total_days_to_fetch":4})",
       {{"2024-03-05", "2024-03-06"}}},
      // Asked after the first covered day: the gaps count from that day as before.
      {{{"2024-03-01", "2024-03-03"}}, "2024-03-10",
       R"({"cold_start":false,"yesterday":"2024-03-09","coverage_from":"2024-03-01","coverage_to":"2024-03-03",)"
       R"("missing_days":6,"ranges":[["2024-03-04","2024-03-09"]],"total_days_to_fetch":6})",
       {{"2024-03-02", "2024-03-05"}}},
  };
  // The whole answer is compared as written JSON, so the order of the keys and the nulls of an
  // absent coverage are checked along with the numbers.
  for (const Case& c : cases) {
    EXPECT_EQ(json::write(sync::compute_sync_gaps(c.covered, time::parse_day(c.today).value(), {}, c.unsynced)).value(),
              c.json)
        << c.today << ' ' << c.unsynced.size();
  }
}

// Adds direct access to the profile file to the range fixture, so that a test can choose the
// stored token and compare the file's exact text after a command.
class SyncCommands : public RangeSyncTest {
 protected:
  void write_profile(std::string_view text) { quillon::testing::write_text(vault::profile_file_path(), text); }
  std::string profile_text() const { return quillon::testing::read_text(vault::profile_file_path()); }
};

TEST_F(SyncCommands, GapsCountOnlySuccessfulDatedRows) {
  // Only the first row covers days. The days of the failed and the cancelled run stay missing, and
  // the success without dates adds nothing, so the gap runs from 2024-05-04 through yesterday,
  // 2024-05-14: 11 days.
  run("INSERT INTO sync_log (started_at, status, message, date_from, date_to) VALUES "
      "('2024-05-01 00:00:00', 'success', 'OK', '2024-05-01', '2024-05-03'),"
      "('2024-05-01 00:00:00', 'error', 'x', '2024-05-04', '2024-05-10'),"
      "('2024-05-01 00:00:00', 'cancelled', 'x', '2024-05-11', '2024-05-12'),"
      "('2024-05-01 00:00:00', 'success', 'OK', NULL, NULL)");
  const auto answer = harness_.invoke("get_sync_gaps");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body,
            R"({"cold_start":false,"yesterday":"2024-05-14","coverage_from":"2024-05-01","coverage_to":"2024-05-03",)"
            R"("missing_days":11,"ranges":[["2024-05-04","2024-05-14"]],"total_days_to_fetch":11})");
}

TEST_F(SyncCommands, GapsCountFromTheFirstDayAnyDatedRunAskedFor) {
  // The failed run sets the first day, 2024-05-04, although the coverage begins only on 05-12. The
  // running row covers nothing, so 05-04 to 05-11 (8 days) and 05-14 (1 day) make the 9 missing.
  // Were the row without a last day counted, the gaps would reach back to 2024-04-01.
  run("INSERT INTO sync_log (started_at, status, message, date_from, date_to) VALUES "
      "('2024-05-01 00:00:00', 'error', 'x', '2024-05-04', '2024-05-06'),"
      "('2024-05-02 00:00:00', 'running', '', '2024-05-08', '2024-05-09'),"
      "('2024-05-03 00:00:00', 'success', 'OK', '2024-05-12', '2024-05-13'),"
      // Rows that ask for nothing: days that are no dates, the last before the first, no last day.
      "('2024-05-04 00:00:00', 'cancelled', 'x', '2024-02-30', '2024-05-01'),"
      "('2024-05-04 00:00:00', 'cancelled', 'x', '2024-05-03', '2024-05-01'),"
      "('2024-05-04 00:00:00', 'compliance', '', '2024-04-01', NULL)");
  const auto answer = harness_.invoke("get_sync_gaps");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body,
            R"({"cold_start":false,"yesterday":"2024-05-14","coverage_from":"2024-05-12","coverage_to":"2024-05-13",)"
            R"("missing_days":9,"ranges":[["2024-05-04","2024-05-11"],["2024-05-14","2024-05-14"]],)"
            R"("total_days_to_fetch":9})");
}

TEST_F(SyncCommands, ConnectWithoutAProfileFileStartsFromAnEmptyOne) {
  // The fixture's constructor has already written a profile with a seller in it; with the file
  // gone, the command must create the default seller instead of failing on the read.
  std::filesystem::remove(vault::profile_file_path());
  const auto answer = harness_.invoke("connect_wildberries", R"({"token":"T"})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(profile_text().find(R"("id": "seller_мой_магазин")"), std::string::npos);
  EXPECT_TRUE(status().wildberries_connected);
}

TEST_F(SyncCommands, ConnectOnAnEmptyProfileMakesTheDefaultSeller) {
  write_profile(R"({"sellers":[],"spreadsheet_id":null})");
  const auto answer = harness_.invoke("connect_wildberries", R"({"token":"T"})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "true");
  const std::string text = profile_text();
  EXPECT_NE(text.find(R"("id": "seller_мой_магазин")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("name": "Мой магазин")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("token": "T")"), std::string::npos) << text;
  // The validation time is in UTC: the clock's local time, three hours ahead, would be 12:00. The
  // pattern has no closing quote, so whatever follows the seconds is left open.
  EXPECT_NE(text.find(R"("last_validated": "2024-05-15T09:00:00)"), std::string::npos) << text;
  // The file holds the token in plain text, so its mode must be exactly read and write for the
  // owner. The mask takes in the group's and others' bits, and any extra one fails the comparison.
  EXPECT_EQ(std::filesystem::status(vault::profile_file_path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::vector<std::string> token_events;
  bool profile_saved_first = false;  // a page reloads from the profile on the event
  for (const auto& event : harness_.events()) {
    if (event.name == "app_log" && event.payload.find("Сохранение профиля") != std::string::npos) {
      // The events are walked in the order they were recorded, so no token event seen by the time
      // of the saving line means that the save was announced first.
      profile_saved_first = token_events.empty();
    }
    // Collected rather than just looked for, so that a second token_changed would fail the
    // comparison below.
    if (event.name == "token_changed") token_events.push_back(event.payload);
  }
  EXPECT_EQ(token_events, (std::vector<std::string>{"true"}));
  EXPECT_TRUE(profile_saved_first);
  const AppStatus after = status();
  EXPECT_TRUE(after.wildberries_connected);
  EXPECT_EQ(after.wb_seller_name, "Мой магазин");
  EXPECT_EQ(after.message, "✅ Подключен к Wildberries");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"ℹ️  Проверка токена Wildberries...", "ℹ️  Проверка валидности токена...",
                                                   "✅ Токен Wildberries действителен", "ℹ️  Сохранение профиля...",
                                                   "✅ Подключение к Wildberries завершено"}));
}

// Runs each failing connection from both a connected and a disconnected status. In both, the
// profile text, the connection and the seller's name stay as they were, while the status message
// becomes the reply. The stored token is "S" and the checked one "T", which matters: a refusal of
// the stored token itself does disconnect, as
// StoredTokenRefusedOnItsRecheckLeavesTheCabinetDisconnected shows.
TEST_F(SyncCommands, ConnectFailuresLeaveTheProfileAndTheConnectionAsTheyWere) {
  struct Case {
    std::string profile;
    std::string arguments;
    std::string seller_info;  // scripted answer; empty: the fixture
    std::string reply;
  };
  // The token checked is not the stored one.
  const std::string other_stored =
      std::string{wb_profile_with_token}.replace(wb_profile_with_token.find("\"T\""), 3, "\"S\"");
  // The 500 and 429 answers repeat four times so that the client's further tries meet the failure
  // too; 401 and 403 are scripted once.
  const std::vector<Case> cases{
      {R"({"sellers":[],"spreadsheet_id":null})", R"({"token":""})", "",
       "Нет сохранённого токена Wildberries и не введён новый токен для проверки."},
      {other_stored, R"({"token":"T"})", R"({"status":401,"fixture":"errors/401.json"})",
       "Ошибка проверки токена: Wildberries не принял токен"},
      {other_stored, R"({"token":"T"})", R"({"status":500,"fixture":"errors/500.json","repeat":4})",
       "Ошибка проверки токена: Ошибка HTTP 500"},
      {other_stored, R"({"token":"T"})", R"({"status":403,"fixture":"errors/403.json"})",
       "Ошибка проверки токена: Wildberries не принял токен"},
      // The limiter's id in the published 429 body is no word for the merchant.
      {other_stored, R"({"token":"T"})", R"({"status":429,"fixture":"errors/429.json","repeat":4})",
       "Ошибка проверки токена: Ошибка HTTP 429"},
  };
  for (const bool connected_before : {true, false}) {
    for (const Case& c : cases) {
      write_profile(c.profile);
      // Set afresh for each case, so that the state one case leaves cannot pass for the result of
      // the next.
      state_->app_status.with([&](AppStatus& s) {
        s.wildberries_connected = connected_before;
        s.wb_seller_name = connected_before ? std::optional<std::string>{"a"} : std::nullopt;
      });
      // The first case scripts nothing: it has neither a typed nor a stored token to check.
      if (!c.seller_info.empty()) {
        script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[)" + c.seller_info + "]}");
      }
      const auto answer = harness_.invoke("connect_wildberries", c.arguments);
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.body, c.reply);
      EXPECT_EQ(profile_text(), c.profile);
      EXPECT_EQ(status().wildberries_connected, connected_before) << c.reply;
      EXPECT_EQ(status().wb_seller_name, connected_before ? std::optional<std::string>{"a"} : std::nullopt);
      // The message is the one part of the status that a failure does change, even while the
      // cabinet stays connected.
      EXPECT_EQ(status().message, c.reply);
    }
  }
  // Russian words, never the body's JSON nor its English details.
  const auto lines = log_lines();
  EXPECT_NE(std::ranges::find(lines, "❌ Ошибка проверки токена Wildberries: Wildberries не принял токен"), lines.end());
  for (const std::string& line : lines) EXPECT_FALSE(line.contains('{')) << line;
}

TEST_F(SyncCommands, WrongTokenKeepsAWorkingCabinetConnected) {
  // A real connection first, so that the name and the validation time compared below are those the
  // command itself has set.
  ASSERT_TRUE(harness_.invoke("connect_wildberries", R"({"token":"T"})").ok);
  const std::string profile = profile_text();
  const AppStatus connected = status();
  // With the clock an hour on, a validation time wrongly renewed by the failed attempt would
  // differ from the one kept in `connected`.
  range_clock_.advance(1h);
  const auto wrong = harness_.invoke("connect_wildberries", R"({"token":"mistyped"})");
  EXPECT_FALSE(wrong.ok);
  // Either wording will do here; the status message checked further down must then equal whichever
  // one came back.
  EXPECT_TRUE(wrong.body.starts_with("Ошибка проверки токена: ") || wrong.body == "Недействительный токен Wildberries")
      << wrong.body;
  EXPECT_EQ(profile_text(), profile);
  const auto shown = harness_.invoke("get_status");
  ASSERT_TRUE(shown.ok) << shown.body;
  EXPECT_NE(shown.body.find(R"("wildberries_connected":true)"), std::string::npos) << shown.body;
  const AppStatus after = status();
  EXPECT_EQ(after.wb_seller_name, connected.wb_seller_name);
  EXPECT_EQ(after.wb_token_last_validated, connected.wb_token_last_validated);
  EXPECT_EQ(after.message, wrong.body);
  // The profile still holds "T", so a run after the failed attempt must get through to the
  // marketplace and end well.
  EXPECT_EQ(harness_.invoke("sync_data_range", R"({"dateFrom":"2024-05-14","dateTo":"2024-05-14","options":null})").body,
            "\"OK\"");
}

TEST_F(SyncCommands, StoredTokenRefusedOnItsRecheckLeavesTheCabinetDisconnected) {
  struct Case {
    std::string arguments;
    std::string seller_info;  // scripted answers
    bool connected_after;
  };
  // Both an empty token and the stored "T" typed again put the stored token to the test, so a 401
  // or 403 disconnects here, unlike the refusal of some other token. The order matters as well:
  // the last case must be a disconnecting one, since the run after the loop expects to be refused.
  const std::vector<Case> cases{
      // A marketplace that cannot be asked says nothing of the token.
      {R"({"token":""})", R"({"status":500,"body":"x","repeat":4})", true},
      {R"({"token":""})", R"({"status":401,"body":"x"})", false},
      {R"({"token":"T"})", R"({"status":403,"body":"x"})", false},
  };
  for (const Case& c : cases) {
    // Connected again before each case, because the case before may have disconnected the cabinet.
    state_->app_status.with([](AppStatus& s) {
      s.wildberries_connected = true;
      s.wb_seller_name = "a";
    });
    script(R"({"method":"GET","role":"common","path":"/api/v1/seller-info","answers":[)" + c.seller_info + "]}");
    const auto answer = harness_.invoke("connect_wildberries", c.arguments);
    EXPECT_FALSE(answer.ok) << c.seller_info;
    EXPECT_EQ(status().wildberries_connected, c.connected_after) << c.seller_info;
    // The seller's name stays even when the connection is lost, and the profile keeps its token:
    // only the flag and the message move.
    EXPECT_EQ(status().wb_seller_name, "a") << c.seller_info;
    EXPECT_EQ(status().message, answer.body) << c.seller_info;
    EXPECT_EQ(profile_text(), wb_profile_with_token) << c.seller_info;
  }
  EXPECT_EQ(harness_.invoke("sync_data_range", R"({"dateFrom":"2024-05-14","dateTo":"2024-05-14","options":null})").body,
            "❌ Не подключен к Wildberries");
}

TEST_F(SyncCommands, ConnectWithAnEmptyTokenRechecksTheStoredOne) {
  const auto answer = harness_.invoke("connect_wildberries", R"({"token":""})");
  ASSERT_TRUE(answer.ok) << answer.body;
  const auto lines = log_lines();
  EXPECT_NE(std::ranges::find(lines, "✅ Найден сохраненный токен Wildberries для 'a'"), lines.end());
  EXPECT_EQ(status().wb_seller_name, "a");
  // The argument was empty, so the "T" in the header can only have come from the profile.
  EXPECT_EQ(fake_->requests().back().header("Authorization"), "T");
}

TEST_F(SyncCommands, RefreshSkusWritesUtcRowsOfUtcYesterday) {
  state_->app_status.with([](AppStatus& s) { s.wildberries_connected = false; });
  EXPECT_EQ(harness_.invoke("refresh_skus").body, "❌ Не подключен к Wildberries");
  // The loading line is logged before the connection is checked, so it appears even on a refusal,
  // but no request may go out.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"ℹ️  Загрузка списка артикулов из Wildberries..."}));
  EXPECT_TRUE(fake_->requests().empty());

  state_->app_status.with([](AppStatus& s) { s.wildberries_connected = true; });
  // Just after local midnight far east of UTC: local 2024-05-16 00:30, UTC 2024-05-15 10:30.
  time::FakeClock clock{range_test_now() + 90min, 14h};
  // Takes the place of the fixture's clock until the test ends. It splits the two calendars:
  // yesterday is 2024-05-14 in UTC but 2024-05-15 in local time.
  const time::ScopedClock scoped{clock};
  const auto answer = harness_.invoke("refresh_skus");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "1");
  // The time written is 10:30 UTC, not the local 00:30 of the next day.
  EXPECT_EQ(rows("SELECT nm_id || '|' || updated_at FROM known_skus"),
            (std::vector<std::string>{"123456789|2024-05-15 10:30:00"}));
  const auto requests = requests_to("stocks-report/products/products");
  ASSERT_FALSE(requests.empty());
  const std::string body = fake_->requests().back().body;
  std::size_t count = 0;
  // Counts how often UTC yesterday stands in the request's body. Both places must carry it; a
  // period taken from the local day would put 2024-05-15 there instead.
  for (std::size_t at = body.find("2024-05-14"); at != std::string::npos; at = body.find("2024-05-14", at + 1)) ++count;
  EXPECT_EQ(count, 2u) << body;
  const auto lines = log_lines();
  EXPECT_NE(std::ranges::find(lines, "✅ Получено 1 товар из API"), lines.end());
  EXPECT_NE(std::ranges::find(lines, "✅ Сохранено 1 артикул в базу данных"), lines.end());
}

TEST_F(SyncCommands, RefreshSkusLeavesOutAndCountsAProductWithoutItsId) {
  // The fixture's only product gets the id 0, which counts as no id. The refresh still succeeds:
  // the product is left out of the table and the reply, and named once in a warning.
  script_analytics("/api/v2/stocks-report/products/products",
                   analytics_fixture_with("api.v2.stocks-report.products.products.json", "123456789", "0"));
  const auto answer = harness_.invoke("refresh_skus");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "0");
  EXPECT_EQ(rows("SELECT nm_id FROM known_skus"), std::vector<std::string>{});
  const auto lines = log_lines();
  EXPECT_EQ(std::ranges::count(lines, "⚠️  Остатки за 2024-05-14: 1 товар без nmID пропущено"), 1);
  EXPECT_NE(std::ranges::find(lines, "✅ Сохранено 0 артикулов в базу данных"), lines.end());
}

// Moves the clock to a fixed day for the supply commands, whose window ends today. The helpers go
// together: page() builds the marketplace's body, ok() wraps it as a scripted answer,
// script_pages() queues such answers in order, and supply_pages() gives back the requests that
// were made.
class SupplySync : public SyncCommands {
 protected:
  // 2025-03-31T10:00:00Z.
  time::FakeClock supplies_clock_{time::UtcInstant{std::chrono::sys_days{std::chrono::year{2025} / 3 / 31}} + 10h};
  // Declared after the clock it refers to, so it is destroyed before it. As a member of the
  // derived class it is also set up after the base's range clock and so takes over from it.
  time::ScopedClock supplies_clock_in_use_{supplies_clock_};

  // A page of `count` supplies with ids from `first` on, as the marketplace writes them.
  static std::string page(int first, int count) {
    std::string body = "[";
    for (int i = 0; i < count; ++i) {
      if (i > 0) body += ",";
      body += R"({"supplyID":)" + std::to_string(first + i) + R"(,"preorderID":1,"createDate":"2025-03-01T10:00:00+03:00",)"
              R"("statusID":5,"boxTypeID":2})";
    }
    return body + "]";
  }
  // Takes whole answer objects, not bodies, so that a test can mix ok() pages with error answers
  // in one sequence.
  void script_pages(const std::vector<std::string>& answers) {
    std::string list;
    for (const auto& answer : answers) list += (list.empty() ? "" : ",") + answer;
    script(R"({"method":"POST","role":"supplies","path":"/api/v1/supplies","answers":[)" + list + "]}");
  }
  // The body is itself JSON but travels as a string, so it is written as a JSON string, with
  // quotes and escapes, before it goes into the script.
  static std::string ok(const std::string& body) { return R"({"body":)" + json::write(body).value() + "}"; }
  std::vector<fakes::RecordedRequest> supply_pages() const {
    std::vector<fakes::RecordedRequest> found;
    for (const auto& request : fake_->requests()) {
      // The method is part of the test because the path alone would also match the GET of a single
      // supply's details.
      if (request.method == "POST" && request.target.starts_with("/supplies/api/v1/supplies")) found.push_back(request);
    }
    return found;
  }
};

TEST_F(SupplySync, WindowBodyAndPaging) {
  // A page of 1000 is as long as the limit, so another request must follow at offset 1000; the
  // empty page ends the paging.
  script_pages({ok(page(1, 1000)), ok("[]")});
  const auto answer = harness_.invoke("sync_supplies", R"({"daysBack":null})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "1000");
  const auto pages = supply_pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].target, "/supplies/api/v1/supplies?limit=1000&offset=0");
  EXPECT_EQ(pages[1].target, "/supplies/api/v1/supplies?limit=1000&offset=1000");
  EXPECT_EQ(pages[0].header("Authorization"), "T");
  // With daysBack null the window starts 90 days back: 31 days of March, 28 of February and 31 of
  // January lead from 2025-03-31 to 2024-12-31.
  EXPECT_EQ(pages[0].body, R"({"dates":[{"from":"2024-12-31","till":"2025-03-31","type":"factDate"}],"statusIDs":[5,6]})");
  // Two requests were made but one raw page is stored: the empty page at offset 1000 leaves no
  // row.
  EXPECT_EQ(rows("SELECT endpoint || '|' || params_json FROM raw_index"),
            (std::vector<std::string>{
                R"(wb_supplies|{"from":"2024-12-31","till":"2025-03-31","status_ids":"5,6","offset":0,"limit":1000})"}));
  EXPECT_EQ(rows("SELECT count(*) FROM supplies"), (std::vector<std::string>{"1000"}));
  const auto lines = log_lines();
  for (const std::string line : {"ℹ️  Страница offset=0: 1000 поставок", "ℹ️  📦 raw_store wb_supplies: 1 страница сохранено, 0 ошибок",
                                 "✅ ✅ Синхронизировано 1000 поставок"}) {
    EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
  }

  script_pages({ok("[]")});
  ASSERT_TRUE(harness_.invoke("sync_supplies", R"({"daysBack":0})").ok);
  EXPECT_NE(supply_pages().back().body.find(R"("from":"2025-03-31","till":"2025-03-31")"), std::string::npos);
  // The largest signed 64-bit number cannot be counted back from a date, so it must be refused
  // with the value repeated in the reply.
  EXPECT_EQ(harness_.invoke("sync_supplies", R"({"daysBack":9223372036854775807})").body,
            "Неверное значение daysBack: 9223372036854775807");
}

TEST_F(SupplySync, PagingStopsAtTenThousand) {
  std::vector<std::string> answers;
  // Eleven full pages are ready, with ids that never overlap (1 to 1000, 1001 to 2000 and so on),
  // so stopping after ten is the limit at work and not a lack of answers or repeated ids.
  for (int i = 0; i < 11; ++i) answers.push_back(ok(page(i * 1000 + 1, 1000)));
  script_pages(answers);
  const auto answer = harness_.invoke("sync_supplies", "{}");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "10000");
  const auto pages = supply_pages();
  ASSERT_EQ(pages.size(), 10u);
  // Offset 9000 plus 1000 rows reaches 10,000, so the eleventh page is never asked for.
  EXPECT_EQ(pages.back().target, "/supplies/api/v1/supplies?limit=1000&offset=9000");
  const auto lines = log_lines();
  EXPECT_NE(std::ranges::find(lines, "ℹ️  ⚠️ Достигнут лимит 10 000 поставок, прерываем пагинацию"), lines.end());
}

TEST_F(SupplySync, FailuresWriteNoSupplies) {
  struct Case {
    std::vector<std::string> answers;
    std::string reply_start;
    std::size_t raw_pages;
  };
  // In the first case two full pages arrive before the third request is refused, yet no supply may
  // be written: a partial list must not reach the table. The second case fails on its first page,
  // with the answer repeated for the client's further tries, and the body's text stays out of the
  // reply.
  const std::vector<Case> cases{
      {{ok(page(1, 1000)), ok(page(1001, 1000)), R"({"status":401,"body":"no"})"},
       "❌ Токен Wildberries не имеет разрешения на API «Поставки FBW».\n\nЧто делать:\n", 2},
      {{R"({"status":500,"body":"id 1401","repeat":4})"}, "Ошибка WB API /supplies: Ошибка HTTP 500", 0},
  };
  for (const Case& c : cases) {
    script_pages(c.answers);
    const auto answer = harness_.invoke("sync_supplies", "{}");
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.body.starts_with(c.reply_start)) << answer.body;
    EXPECT_EQ(rows("SELECT count(*) FROM supplies"), (std::vector<std::string>{"0"}));
  }
  // Both cases together: the first leaves its two full pages in the raw store although its run
  // failed, the second leaves none.
  EXPECT_EQ(rows("SELECT count(*) FROM raw_index"), (std::vector<std::string>{"2"}));
  // A profile without a seller has no token, which gets a reply of its own, different from that
  // for a refused token.
  write_profile(R"({"sellers":[],"spreadsheet_id":null})");
  EXPECT_EQ(harness_.invoke("sync_supplies", "{}").body,
            "Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация».");
}

TEST_F(SupplySync, ATokenTheSellerInformationRefusesTooAsksToConnectAgain) {
  // From here on the fake refuses the token on every endpoint. When only the supplies endpoint
  // answers 401, as in the test before, the reply speaks of a missing permission; when the seller
  // information refuses the token too, it asks to connect again.
  fake_->revoke_token_after(0);
  const auto answer = harness_.invoke("sync_supplies", "{}");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with(
      "Wildberries отклонил токен — подключите кабинет заново на странице «Синхронизация»: Ошибка HTTP 401"))
      << answer.body;
  // The last request shows where the verdict comes from: after the refusal by the supplies
  // endpoint the token is tried on the seller information.
  EXPECT_EQ(fake_->requests().back().target, "/common/api/v1/seller-info");
}

TEST_F(SupplySync, DetailsRowAndItsErrors) {
  // The row starts with status 1 and with a preorder id, warehouse names and a quantity that the
  // scripted details lack. The update must set the status to 5 and keep all the others.
  run("INSERT INTO supplies (wb_supply_id, wb_preorder_id, status_id, box_type_id, create_date, warehouse_name, "
      "actual_warehouse_name, total_quantity, notes) VALUES (123, 77, 1, 1, '', 'Склад', 'Склад', 7, '')");
  // Three answers for the three calls below, used up in this order: the details, a 401 and a 404.
  script(R"({"method":"GET","role":"supplies","path":"/api/v1/supplies/{ID}","answers":[)"
         R"({"body":"{\"statusID\":5,\"boxTypeID\":2,\"createDate\":\"2025-03-01\"}"},)"
         R"({"status":401,"body":"no"},{"status":404,"body":"nf"}]})");
  const auto answer = harness_.invoke("sync_supply_details", R"({"wbSupplyId":123})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "null");
  // The supply is asked for by its own id, 123, and not by the preorder id 77 in the same row,
  // hence the false flag.
  EXPECT_EQ(fake_->requests().back().target, "/supplies/api/v1/supplies/123?isPreorderID=false");
  EXPECT_EQ(fake_->requests().back().header("Authorization"), "T");
  EXPECT_EQ(rows("SELECT status_id || '|' || wb_preorder_id || '|' || warehouse_name || '|' || actual_warehouse_name || "
                 "'|' || total_quantity FROM supplies"),
            (std::vector<std::string>{"5|77|Склад|Склад|7"}));
  // The 401 becomes a fixed text about the token's scope, and the body "no" is dropped.
  EXPECT_EQ(harness_.invoke("sync_supply_details", R"({"wbSupplyId":123})").body,
            "Токен WB не имеет scope «Поставки» — обновите токен.");
  // Other failures name the HTTP status and here pass the body "nf" on, unlike the page listing,
  // which gives the status alone.
  EXPECT_EQ(harness_.invoke("sync_supply_details", R"({"wbSupplyId":123})").body, "Ошибка WB API: Ошибка HTTP 404: nf");
}

}  // namespace
}  // namespace quillon::app::testing
