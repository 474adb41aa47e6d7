// The Sheets writer against the fake service: the calls of a rewrite in order, which rows survive a
// period, the restore after a failed write, and the formula guard.

#include <algorithm>

#include "core/json/json.h"
#include "market/google/sheets_writer.h"
#include "tests/market/google/google_test_support.h"

namespace quillon::market::testing {
namespace {

using fakes::FakeRows;

// The values as JSON text, which a failure prints readably.
std::string values_json(const fakes::FakeValueRows& rows) {
  json::Value::Array list;
  for (const auto& row : rows) list.emplace_back(json::Value::Array(row.begin(), row.end()));
  // A value that cannot be written makes value() throw, which fails the test.
  return json::write(json::Value{std::move(list)}).value();
}

class SheetsWriter : public GoogleTest {
 protected:
  // The client is built from the token, so token_ has to stay declared before client_: members are
  // initialised in the order of declaration.
  SheetsWriter() : token_(fake().issue_access_token()), client_(create_sheets_hub(token_).value()) {}

  std::vector<std::string> calls() {
    std::vector<std::string> seen;
    for (const auto& request : fake().requests()) {
      // The question mark is added only when there is a query, so a plain call compares as "GET
      // /sheets/v4/spreadsheets/S".
      seen.push_back(request.method + " " + request.path + (request.query.empty() ? "" : "?" + request.query));
    }
    return seen;
  }

  const SheetRow header{"Дата", "Значение"};
  // Unformatted values bring numbers back as numbers, so kept rows can be written again unchanged,
  // while dates still arrive as text that can be compared with the bounds of the period.
  const std::string values_query = "?valueRenderOption=UNFORMATTED_VALUE&dateTimeRenderOption=FORMATTED_STRING";
  std::string token_;
  SheetsClient client_;
};

TEST_F(SheetsWriter, AMissingTabIsAddedThenReadClearedAndWrittenWithTheBearerToken) {
  // The spreadsheet has a tab, but not the wanted one, which is what brings in the batchUpdate
  // call.
  fake().add_spreadsheet("S", {{"Other", {}}});
  ASSERT_TRUE(rewrite_sheet_period(client_, "S", "CampaignStats", header, {{"2024-05-01", 1}}, "2024-05-01", "2024-05-31"));
  // The order matters: the rows must be read before the clear, or those outside the period would
  // be lost.
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "GET /sheets/v4/spreadsheets/S",
                         "POST /sheets/v4/spreadsheets/S:batchUpdate",
                         "GET /sheets/v4/spreadsheets/S/values/CampaignStats!A1:ZZ" + values_query,
                         "POST /sheets/v4/spreadsheets/S/values/CampaignStats!A:ZZ:clear",
                         "PUT /sheets/v4/spreadsheets/S/values/CampaignStats!A1?valueInputOption=USER_ENTERED",
                     }));
  const auto requests = fake().requests();
  EXPECT_EQ(requests[1].body, R"({"requests":[{"addSheet":{"properties":{"title":"CampaignStats"}}}]})");
  EXPECT_EQ(requests[3].body, "{}");
  EXPECT_EQ(requests[4].body, R"({"values":[["Дата","Значение"],["2024-05-01",1]]})");
  for (const auto& request : requests) EXPECT_EQ(request.headers.at("Authorization"), "Bearer " + token_);
  // tab() gives the cells as displayed text, so the number 1 sent above reads "1" here.
  EXPECT_EQ(fake().tab("S", "CampaignStats"), (FakeRows{{"Дата", "Значение"}, {"2024-05-01", "1"}}));

  ASSERT_TRUE(rewrite_sheet_period(client_, "S", "CampaignStats", header, {}, "2024-05-01", "2024-05-31"));
  const auto again = calls();
  // Calls 0 to 4 belong to the first rewrite. The tab exists now, so the read at index 6 directly
  // follows the lookup at index 5, with no batchUpdate between them.
  EXPECT_EQ(again[5], "GET /sheets/v4/spreadsheets/S");
  EXPECT_EQ(again[6], "GET /sheets/v4/spreadsheets/S/values/CampaignStats!A1:ZZ" + values_query);
}

TEST_F(SheetsWriter, RowsOutsideThePeriodStayInPlaceUnderTheNewHeader) {
  // Both bounds belong to the period, so 2024-05-01 and 2024-05-31 go. The old header is replaced,
  // and 8 - 1 - 2 = 5 rows stay, the two blank ones among them. "2024-5-1" also stays: as text it
  // sorts after "2024-05-31", because '5' is greater than '0'.
  const FakeRows held{{"old header"}, {"2024-04-30"}, {"2024-05-01"}, {}, {""}, {"2024-5-1"}, {"2024-05-31"}, {"2024-06-01"}};
  fake().add_spreadsheet("S", {{"CampaignStats", held}});
  // New rows go after the kept ones without sorting, so 2024-05-02 ends up below 2024-06-01.
  ASSERT_TRUE(rewrite_sheet_period(client_, "S", "CampaignStats", header, {{"2024-05-02", 2}, {"2024-05-03", 3}},
                                   "2024-05-01", "2024-05-31"));
  // The service reads a row of one empty cell back as an empty row, as it trims trailing empty cells.
  EXPECT_EQ(fake().requests().back().body,
            R"({"values":[["Дата","Значение"],["2024-04-30"],[],[],["2024-5-1"],["2024-06-01"],["2024-05-02",2],["2024-05-03",3]]})");
  EXPECT_EQ(out_lines(), (std::vector<std::string>{"📊 Перезапись листа 'CampaignStats' за период 2024-05-01 — 2024-05-31",
                                                   "   'CampaignStats': сохранено 5 строк вне интервала + 2 новые строки",
                                                   "   ✅ Лист 'CampaignStats' обновлён"}));
}

TEST_F(SheetsWriter, EmptyOrReversedBoundsKeepEveryRowAfterTheFirst) {
  const FakeRows held{{"old header"}, {"2024-05-01"}, {""}, {"x"}};
  // No date is both on or after 2024-06-01 and on or before 2024-05-01, so with the reversed pair
  // even the row equal to one bound stays.
  for (const auto& [from, to] : {std::pair{"", ""}, std::pair{"2024-06-01", "2024-05-01"}}) {
    fake().add_spreadsheet("S", {{"T", held}});
    ASSERT_TRUE(rewrite_sheet_period(client_, "S", "T", header, {}, from, to));
    EXPECT_EQ(fake().tab("S", "T"), (FakeRows{{"Дата", "Значение"}, {"2024-05-01"}, {}, {"x"}})) << from;
  }
}

TEST_F(SheetsWriter, AFailedWriteRestoresTheRowsReadAndReturnsItsError) {
  const FakeRows held{{"old header"}, {"2024-04-30", "7"}, {"2024-05-10", "8"}};
  fake().add_spreadsheet("S", {{"T", held}});
  // The fourth call is the write, so it fails when the tab has already been cleared and the rows
  // exist only in the writer's memory.
  fake().fail_sheets_call(4, 500);  // get, values.get, clear, update
  const auto written = rewrite_sheet_period(client_, "S", "T", header, {{"2024-05-02", 2}}, "2024-05-01", "2024-05-31");
  ASSERT_FALSE(written);
  // Google's English message tells nothing the status does not; its JSON never shows.
  EXPECT_EQ(written.error(), "Ошибка HTTP 500");
  const auto seen = calls();
  // One PUT is the failed write, the other the restore, which succeeds because only the fourth
  // call was told to fail.
  EXPECT_EQ(std::ranges::count(seen, "PUT /sheets/v4/spreadsheets/S/values/T!A1?valueInputOption=USER_ENTERED"), 2);
  // The old header is back as well: the restore sends what was read, not the new header with the
  // kept rows.
  EXPECT_EQ(fake().tab("S", "T"), held);
}

TEST_F(SheetsWriter, AnUnsharedSpreadsheetFailsTheTitlesWithTheStatusText) {
  fake().add_spreadsheet("S", {}, /*shared=*/false);
  const auto titles = list_sheet_titles(client_, "S");
  ASSERT_FALSE(titles);
  EXPECT_EQ(titles.error(), "Ошибка HTTP 403");
}

// The fake answers a plain read-back as a Russian-locale sheet does: "-1234,5", "-5%".
TEST_F(SheetsWriter, NumbersOfOtherPeriodsStayNumbersWhenAnotherPeriodIsWritten) {
  // The fake takes "-5%" and "1234,5" as the numbers -0.05 and 1234.5, as the JSON below shows.
  fake().add_spreadsheet("S", {{"T", {{"old header"}, {"2024-04-01", "-5%", "1234,5"}}}});
  ASSERT_TRUE(rewrite_sheet_period(client_, "S", "T", header, {{"2024-05-01", -1234.5}, {"2024-05-02", std::int64_t{-7}}},
                                   "2024-05-01", "2024-05-31"));
  // By now the April row is read and written a second time and the May rows a first time. A read
  // of the displayed text would turn them into strings such as "-5%".
  ASSERT_TRUE(rewrite_sheet_period(client_, "S", "T", header, {{"2024-06-01", -0.25}}, "2024-06-01", "2024-06-30"));
  // Checked twice: first the stored values, where a number turned into text would show in quotes,
  // then the text the sheet displays.
  EXPECT_EQ(values_json(fake().tab_values("S", "T").value()),
            R"([["Дата","Значение"],["2024-04-01",-0.05,1234.5],["2024-05-01",-1234.5],["2024-05-02",-7],["2024-06-01",-0.25]])");
  EXPECT_EQ(fake().tab("S", "T"), (FakeRows{{"Дата", "Значение"},
                                            {"2024-04-01", "-5%", "1234,5"},
                                            {"2024-05-01", "-1234,5"},
                                            {"2024-05-02", "-7"},
                                            {"2024-06-01", "-0,25"}}));
}

TEST(FormulaGuard, TextThatWouldRunAsAFormulaGetsAnApostrophe) {
  // '=' and '@' at the start get the apostrophe. '+' and '-' get it unless the whole text is a
  // number or, as with "-", nothing follows to make one: "+7 999" is guarded, "+3.5" is not. An
  // '=' further in, as in "a=b", does no harm, and cells that are not text pass unchanged.
  const struct {
    SheetCell given;
    SheetCell sent;
  } cases[] = {
      {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"}, {"@cell", "'@cell"}, {"+7 999", "'+7 999"}, {"-", "'-"},
      {"-5", "-5"}, {"+3.5", "+3.5"}, {"2024-05-01", "2024-05-01"}, {"", ""}, {"a=b", "a=b"},
      {std::int64_t{-5}, std::int64_t{-5}}, {-2.5, -2.5}, {nullptr, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(guarded_cell(c.given), c.sent) << json::write(c.given).value();
}

TEST_F(SheetsWriter, GuardedNamesAreStoredAsTextAndGuardedAgainWhenPreserved) {
  fake().add_spreadsheet("S");
  ASSERT_TRUE(rewrite_sheet_period(client_, "S", "T", header, {{"2024-05-02", "=HYPERLINK(\"x\")"}}, "2024-05-01", "2024-05-31"));
  EXPECT_EQ(fake().requests().back().body, R"j({"values":[["Дата","Значение"],["2024-05-02","'=HYPERLINK(\"x\")"]]})j");
  // Another period and no new rows, so the name is only read and written back. The body must equal
  // the first one: without the apostrophe the text would run as a formula, and a second one would
  // become part of the name.
  ASSERT_TRUE(rewrite_sheet_period(client_, "S", "T", header, {}, "2024-06-01", "2024-06-30"));
  EXPECT_EQ(fake().requests().back().body, R"j({"values":[["Дата","Значение"],["2024-05-02","'=HYPERLINK(\"x\")"]]})j");
}

}  // namespace
}  // namespace quillon::market::testing
