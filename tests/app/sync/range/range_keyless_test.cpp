// A one-day interval run with «Дозорник» and the reputation pass on, against answers holding the odd
// records the published schemas allow, and records that do not read at all: what has its key is
// stored, what lacks it is counted in one warning line, what does not read is named in one line per
// list, and the run owes the day nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "app/records/sync_gaps.h"
#include "core/json/json.h"
#include "tests/app/sync/range_test_support.h"
#include "tests/support/odd_records.h"

namespace quillon::app::testing {
namespace {

// Runs the interval sync for one day against a fake marketplace whose answers hold records with
// missing keys or fields of the wrong type. Each test first scripts the odd answers, then invokes
// the command, and then compares the reply, the database rows, the log lines and the reported
// gaps. Two tables pair an odd record with the exact warning it must cause, so the answer fed in
// and the text expected come from the same row. Scripting has to come before the command that
// makes the request, since the fake otherwise gives its ordinary answer.
constexpr std::string_view day = "2024-05-14";

// A review whose photo lacks its small size, one whose answer lacks its text, one whose text was cut
// inside an emoji (a lone surrogate escape), and one without its id.
constexpr std::string_view odd_reviews =
    R"({"data":{"feedbacks":[)"
    R"({"id":"no-mini","productValuation":5,"createdDate":"2024-05-14T10:00:00Z","productDetails":{"nmId":1},)"
    R"("photoLinks":[{"fullSize":"https://feedback.example/fs.jpg"}]},)"
    R"({"id":"no-answer-text","productValuation":4,"createdDate":"2024-05-14T11:00:00Z","productDetails":{"nmId":1},)"
    R"("answer":{"state":"wbRu"}},)"
    R"({"id":"cut-emoji","productValuation":5,"createdDate":"2024-05-14T12:00:00Z","productDetails":{"nmId":1},)"
    R"("text":"Отлично \ud83d"},)"
    R"({"productValuation":5,"createdDate":"2024-05-14T13:00:00Z","productDetails":{"nmId":1}}]}})";

// A deduction with its product and one without.
constexpr std::string_view odd_deductions =
    R"({"data":{"reports":[{"dtBonus":"2024-05-14T10:00:00Z","nmId":1,"oldShkId":1,"newShkId":2,"bonusSumm":5},)"
    R"({"dtBonus":"2024-05-14T10:00:00Z","oldShkId":3,"newShkId":4,"bonusSumm":6}],"total":2}})";

// A penalty without its amount.
constexpr std::string_view odd_penalties =
    R"({"data":{"reports":[{"nmId":1,"dimId":11,"dtBonus":"2024-05-14T00:00:00Z"}],"totalCount":1}})";

// One list of a one-day run's answers with an odd record in it, and the line that names the record.
struct OddList {
  // Method, role, path and query together select the request that gets the odd answer; answer()
  // writes them into the script for the fake.
  std::string method;
  std::string role;
  std::string path;
  // Left empty where the path alone is enough. The two warehouse-measurements rows share a path,
  // and only tab=penalty or tab=measurement tells them apart.
  std::string query;
  std::string fixture;  // below the fake's fixtures
  // Read in order from the rows below: the keys leading to the list (none where the row gives {}),
  // the path of the record's key, a flag, the path of the field to spoil, and the value put there.
  // A nested field shows in the warning with a dot, so {"product", "title"} becomes product.title.
  quillon::testing::OddRecord odd;
  // Matched against the end of a log line, so it must run to the line's last character while
  // whatever the log puts in front is left out. The number 7100000123 in it is the odd record's
  // key.
  std::string named;  // the run's warning line
};

// Rows for the lists read by the interval run with both optional passes on. The second test uses
// all of them, and the third picks single rows by path.
const std::vector<OddList>& odd_lists() {
  // A text where a number or a true/false belongs, which gives the reasons "ожидалось число" and
  // "ожидалось true или false". A field that is itself text, such as product.title, needs the
  // number 5 instead, because this word would read there without complaint.
  const json::Value word{std::string{"пять"}};
  // Built on the first call and kept until the program ends, so the reference returned here and
  // the references taken to its rows stay valid between tests.
  static const std::vector<OddList> lists{
      {"GET", "feedbacks", "/api/v1/feedbacks", "isAnswered=false", "feedbacks/api.v1.feedbacks.unanswered.json",
       {{"data", "feedbacks"}, {"id"}, true, {"productValuation"}, word},
       "нечитаемых отзывов пропущено: 1 (отзыв 7100000123: поле productValuation — ожидалось число)"},
      {"GET", "feedbacks", "/api/v1/questions", "isAnswered=false", "feedbacks/api.v1.questions.json",
       {{"data", "questions"}, {"id"}, true, {"wasViewed"}, word},
       "нечитаемых вопросов пропущено: 1 (вопрос 7100000123: поле wasViewed — ожидалось true или false)"},
      {"GET", "statistics", "/api/v1/supplier/orders", "", "statistics/api.v1.supplier.orders.json",
       {{}, {"srid"}, true, {"totalPrice"}, word},
       "нечитаемых заказов пропущено: 1 (заказ 7100000123: поле totalPrice — ожидалось число)"},
      {"POST", "finance", "/api/finance/v1/sales-reports/detailed", "", "finance/api.finance.v1.sales-reports.detailed.json",
       {{}, {"rrdId"}, false, {"quantity"}, word},
       "нечитаемых строк финансового отчёта пропущено: 1 (строка отчёта 7100000123: поле quantity — ожидалось число)"},
      {"POST", "analytics", "/api/analytics/v3/sales-funnel/products", "",
       "analytics/api.analytics.v3.sales-funnel.products.json",
       {{"data", "products"}, {"product", "nmId"}, false, {"product", "title"}, json::Value{std::int64_t{5}}},
       "нечитаемых товаров аналитики пропущено: 1 (товар 7100000123: поле product.title — ожидался текст)"},
      {"POST", "analytics", "/api/v2/stocks-report/products/products", "",
       "analytics/api.v2.stocks-report.products.products.json",
       {{"data", "items"}, {"nmID"}, false, {"isDeleted"}, word},
       "нечитаемых товаров остатков пропущено: 1 (товар 7100000123: поле isDeleted — ожидалось true или false)"},
      {"GET", "analytics", "/api/v1/paid_storage/tasks/{task_id}/download", "",
       "analytics/api.v1.paid_storage.tasks.task_id.download.json", {{}, {"nmId"}, false, {"warehousePrice"}, word},
       "нечитаемых строк платного хранения пропущено: 1 (строка хранения товара 7100000123: поле warehousePrice — "
       "ожидалось число)"},
      {"GET", "analytics", "/api/v1/acceptance_report/tasks/{task_id}/download", "",
       "analytics/api.v1.acceptance_report.tasks.task_id.download.json", {{}, {"nmID"}, false, {"total"}, word},
       "нечитаемых строк платной приёмки пропущено: 1 (строка приёмки товара 7100000123: поле total — ожидалось "
       "число)"},
      {"GET", "advert", "/adv/v1/upd", "", "advert/adv.v1.upd.json", {{}, {"advertId"}, false, {"updSum"}, word},
       "нечитаемых записей рекламных расходов пропущено: 1 (запись расходов кампании 7100000123: поле updSum — "
       "ожидалось число)"},
      {"GET", "advert", "/adv/v1/promotion/count", "", "advert/adv.v1.promotion.count.json",
       {{"adverts"}, {"type"}, false, {"status"}, word},
       "нечитаемых групп кампаний пропущено: 1 (группа кампаний типа 7100000123: поле status — ожидалось число)"},
      {"GET", "advert", "/adv/v3/fullstats", "", "advert/adv.v3.fullstats.json",
       {{}, {"advertId"}, false, {"views"}, word},
       "нечитаемых кампаний рекламной статистики пропущено: 1 (кампания 7100000123: поле views — ожидалось число)"},
      {"GET", "analytics", "/api/v1/analytics/warehouse-measurements", "tab=penalty",
       "analytics/api.v1.analytics.warehouse-measurements.penalty.json",
       {{"data", "reports"}, {"dimId"}, false, {"penaltyAmount"}, word},
       "нечитаемых штрафов за габариты пропущено: 1 (штраф за габариты 7100000123: поле penaltyAmount — ожидалось "
       "число)"},
      {"GET", "analytics", "/api/v1/analytics/warehouse-measurements", "tab=measurement",
       "analytics/api.v1.analytics.warehouse-measurements.measurement.json",
       {{"data", "reports"}, {"dimId"}, false, {"width"}, word},
       "нечитаемых замеров склада пропущено: 1 (замер склада 7100000123: поле width — ожидалось число)"},
      {"GET", "analytics", "/api/analytics/v1/deductions", "", "analytics/api.analytics.v1.deductions.json",
       {{"data", "reports"}, {"nmId"}, false, {"bonusSumm"}, word},
       "нечитаемых удержаний пропущено: 1 (удержание за товар 7100000123: поле bonusSumm — ожидалось число)"},
      {"GET", "analytics", "/api/v1/analytics/goods-labeling", "", "analytics/api.v1.analytics.goods-labeling.json",
       {{"report"}, {"nmID"}, false, {"amount"}, word},
       "нечитаемых штрафов за маркировку пропущено: 1 (штраф за маркировку товара 7100000123: поле amount — "
       "ожидалось число)"},
      {"GET", "analytics", "/api/v1/analytics/antifraud-details", "", "analytics/api.v1.analytics.antifraud-details.json",
       {{"details"}, {"nmID"}, false, {"sum"}, word},
       "нечитаемых самовыкупов пропущено: 1 (самовыкуп товара 7100000123: поле sum — ожидалось число)"},
  };
  return lists;
}

// The lists of the commands that read one list each, with their odd records.
const std::vector<OddList>& command_lists() {
  // Serves the same purpose as in odd_lists(): a wrong type for statusID and price, while the text
  // field name gets the number 5.
  const json::Value word{std::string{"пять"}};
  // The order matters to the last test: row 0 must stay the supplies row, and the rows after it
  // must be those that sync_wb_promotions reports. A new list for another command cannot simply be
  // appended.
  static const std::vector<OddList> lists{
      {"POST", "supplies", "/api/v1/supplies", "", "supplies/api.v1.supplies.json",
       {{}, {"supplyID"}, false, {"statusID"}, word},
       "нечитаемых поставок пропущено: 1 (поставка 7100000123: поле statusID — ожидалось число)"},
      {"GET", "calendar", "/api/v1/calendar/promotions", "", "calendar/api.v1.calendar.promotions.json",
       {{"data", "promotions"}, {"id"}, false, {"name"}, json::Value{std::int64_t{5}}},
       "нечитаемых акций пропущено: 1 (акция 7100000123: поле name — ожидался текст)"},
      {"GET", "calendar", "/api/v1/calendar/promotions/nomenclatures", "inAction=true",
       "calendar/api.v1.calendar.promotions.nomenclatures.in_action.json",
       {{"data", "nomenclatures"}, {"id"}, false, {"price"}, word},
       "нечитаемых товаров акций пропущено: 1 (товар акции 7100000123: поле price — ожидалось число)"},
  };
  return lists;
}

// Adds to the shared range fixture the scripting of one answer, the scripting of a table row, and
// the reading of the gap list.
class RangeKeyless : public RangeSyncTest {
 protected:
  // Builds the script for one request from its parts and hands it to script(), with a single entry
  // in the answers list.
  void answer(std::string_view method, std::string_view role, std::string_view path, std::string_view query,
              std::string_view body) {
    // The fragment carries its own leading comma, so an empty query leaves no trace and the script
    // remains valid JSON. With isAnswered=false it becomes ,"query":"isAnswered=false". The query
    // is inserted as it stands, so it must not contain characters that JSON has to escape.
    const std::string query_part = query.empty() ? "" : R"(,"query":")" + std::string(query) + "\"";
    script(R"({"method":")" + std::string(method) + R"(","role":")" + std::string(role) + R"(","path":")" +
           std::string(path) + "\"" + query_part + R"(,"answers":[{"body":)" + json::write(std::string(body)).value() +
           "}]}");
  }

  // The list's published answer with its good record and the odd one, for its next request.
  void answer_with_odd_record(const OddList& list) {
    // Starting from the fixture file keeps the rest of the answer in its usual shape, so the
    // spoiled field is the one reason for a record to be refused.
    const std::string fixture = quillon::testing::read_text(fakes::default_wb_fixtures() / list.fixture);
    // After this the good record is found under key 1 and the odd one under 7100000123; the row
    // checks in the second test and the expected warnings depend on both keys.
    answer(list.method, list.role, list.path, list.query, quillon::testing::with_odd_record(fixture, list.odd, 1, 1));
  }

  // Returns the day ranges that get_sync_gaps still reports as owed. The check inside is an EXPECT
  // because a gtest ASSERT can only be used in a function returning void.
  std::vector<DayRange> gap_ranges() {
    const auto gaps = harness_.invoke("get_sync_gaps");
    EXPECT_TRUE(gaps.ok) << gaps.body;
    return json::read<SyncGaps>(gaps.body, json::Use::stored_data).value_or(SyncGaps{}).ranges;
  }
};

// Covers records that read but lack something. A missing key leaves the record out and adds to a
// count, while any other missing field is stored as NULL, an empty text or 0.
TEST_F(RangeKeyless, ARunStoresWhatHasItsKeyCountsTheRestAndOwesTheDayNothing) {
  answer("GET", "feedbacks", "/api/v1/feedbacks", "isAnswered=false", odd_reviews);
  answer("GET", "analytics", "/api/analytics/v1/deductions", "", odd_deductions);
  answer("GET", "analytics", "/api/v1/analytics/warehouse-measurements", "tab=penalty", odd_penalties);

  // Both passes are off by default, and a run then skips them, so without these two options their
  // lists would not be requested.
  const auto answer = sync(day, day, R"({"load_compliance":true,"load_reputation":true})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "\"OK\"");
  EXPECT_EQ(rows("SELECT status FROM sync_log"), std::vector<std::string>{"success"});

  // Columns are joined with | and an absent value prints as NULL. The lone surrogate turns into
  // U+FFFD, the bytes EF BF BD, and the rest of the text is kept. The answer without text still
  // keeps its state wbRu, and the photo without a small size gets an empty miniSize. In the ORDER
  // BY, no-answer-text comes before no-mini because a sorts before m.
  EXPECT_EQ(rows("SELECT id, photo_links_json, answer_text, answer_state, text FROM wb_reviews "
                 "WHERE id IN ('no-mini', 'no-answer-text', 'cut-emoji') ORDER BY id"),
            (std::vector<std::string>{"cut-emoji|NULL|NULL|NULL|Отлично \xEF\xBF\xBD",
                                      "no-answer-text|NULL|NULL|wbRu|NULL",
                                      R"(no-mini|[{"fullSize":"https://feedback.example/fs.jpg","miniSize":""}]|NULL|NULL|NULL)"}));
  // The fourth review must not slip in under an empty id, where later reviews without an id would
  // collide with it.
  EXPECT_EQ(integer("SELECT count(*) FROM wb_reviews WHERE id = ''"), 0);
  // Of the two deductions only the one with nmId is kept, with its sum of 5; the one of 6 appears
  // in the warning's count instead.
  EXPECT_EQ(rows("SELECT nm_id, bonus_summ FROM wb_deductions"), std::vector<std::string>{"1|5"});
  // The penalty has its key, dimId 11, so the missing amount does not exclude it and is stored as
  // 0.
  EXPECT_EQ(rows("SELECT dim_id, penalty_amount FROM wb_penalties"), std::vector<std::string>{"11|0"});

  const auto lines = log_lines();
  // The word "без" separates this line from the warnings about unreadable records, which also
  // contain "пропущено: " but name a field instead of a missing key.
  const auto counts_left_out = [](const std::string& line) { return line.contains(" без ") && line.contains("пропущено: "); };
  // Exactly one, although two lists left a record out: the counts of the whole run share a single
  // line.
  EXPECT_EQ(std::ranges::count_if(lines, counts_left_out), 1);
  const auto warning = std::ranges::find_if(lines, counts_left_out);
  // Has to stop the test on failure, since the next lines dereference the iterator.
  ASSERT_NE(warning, lines.end());
  EXPECT_TRUE(warning->contains("удержаний без nmId пропущено: 1")) << *warning;
  EXPECT_TRUE(warning->contains("отзывов без id пропущено: 1")) << *warning;

  const auto gaps = harness_.invoke("get_sync_gaps");
  ASSERT_TRUE(gaps.ok) << gaps.body;
  const auto ranges = json::read<SyncGaps>(gaps.body, json::Use::stored_data).value().ranges;
  // Only the synced day must lie outside the ranges, as other days may well be owed. Both ends of
  // a range are inclusive, and comparing the texts works because YYYY-MM-DD sorts in date order.
  EXPECT_TRUE(std::ranges::none_of(ranges, [](const DayRange& range) { return range.first <= day && day <= range.second; }))
      << gaps.body;
}


// Covers records that do not read at all, with one spoiled record in every list of the run at
// once. Each must cost only itself: the run succeeds, the good neighbour is stored, and the day
// does not come back as a gap.
TEST_F(RangeKeyless, ARecordThatDoesNotReadCostsItselfAloneInEveryListAndTheCatchUpAsksNothingMore) {
  // Goes first so that 13 May is synced with ordinary answers and does not use up the odd ones
  // scripted below.
  ASSERT_EQ(sync("2024-05-13", "2024-05-13").body, "\"OK\"");
  for (const OddList& list : odd_lists()) answer_with_odd_record(list);
  const auto answer = sync(day, day, R"({"load_compliance":true,"load_reputation":true})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "\"OK\"");
  // The filter is needed because the run for 13 May has left its own row in sync_log.
  EXPECT_EQ(rows("SELECT status FROM sync_log WHERE date_from = '2024-05-14'"), std::vector<std::string>{"success"});
  const auto lines = log_lines();
  for (const OddList& list : odd_lists()) {
    // Exactly one match per list, so a warning that is missing and a warning that is repeated both
    // fail. The list's text is printed to show which one it was.
    EXPECT_EQ(std::ranges::count_if(lines, [&](const std::string& line) { return line.ends_with(list.named); }), 1)
        << list.named;
  }
  // The reason must be given in the log's own wording, as in the named texts, without this English
  // phrase in any line.
  EXPECT_TRUE(std::ranges::none_of(lines, [](const std::string& line) { return line.contains("invalid type"); }));
  // What did read is stored beside what did not.
  EXPECT_EQ(integer("SELECT count(*) FROM wb_reviews WHERE id = '1'"), 1);
  EXPECT_EQ(integer("SELECT count(*) FROM wb_reviews WHERE id = '7100000123'"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM financial_reports WHERE rrd_id = 1"), 1);
  EXPECT_EQ(integer("SELECT count(*) FROM financial_reports WHERE rrd_id = 7100000123"), 0);

  // Nothing of the day is owed: the catch-up asks nothing more.
  EXPECT_EQ(gap_ranges(), std::vector<DayRange>{});
  // Counted before the loop, so any range still in the gap list would be synced there and show up
  // as extra requests.
  const std::size_t asked = fake_->requests().size();
  for (const auto& [from, to] : gap_ranges()) sync(from, to);
  EXPECT_EQ(fake_->requests().size(), asked);
}

// The commands that read one list each succeed beside its odd record and name it.
TEST_F(RangeKeyless, TheCommandsOfOneListSucceedAndNameTheRecordThatDoesNotRead) {
  // Looks up a row by path alone and returns a copy of the first match. The path must exist in
  // odd_lists(), since the result is dereferenced unchecked, and it should be unique: for
  // warehouse-measurements this would give the penalty row.
  const auto find = [](std::string_view path) {
    return *std::ranges::find_if(odd_lists(), [&](const OddList& list) { return list.path == path; });
  };
  answer_with_odd_record(find("/api/v2/stocks-report/products/products"));
  const auto skus = harness_.invoke("refresh_skus");
  ASSERT_TRUE(skus.ok) << skus.body;
  // The reply is the number of products taken, so the good record counts and the odd one does not.
  EXPECT_EQ(skus.body, "1");

  for (const OddList& list : command_lists()) answer_with_odd_record(list);
  const auto supplies = harness_.invoke("sync_supplies", "{}");
  ASSERT_TRUE(supplies.ok) << supplies.body;
  const auto promotions = harness_.invoke("sync_wb_promotions");
  ASSERT_TRUE(promotions.ok) << promotions.body;
  // Skips row 0, the supplies row, which belongs to the command before.
  for (const OddList& list : std::span(command_lists()).subspan(1)) {
    // The reply is JSON, so the text is searched for in its JSON form, quotes included. The
    // warning must therefore be a complete string in the reply and not a piece of a longer one.
    EXPECT_TRUE(promotions.body.contains(json::write(list.named).value())) << promotions.body;
  }
  const auto lines = log_lines();
  // The stock and supplies warnings are looked for in the log, whereas those of the promotions
  // were checked in the reply. The braces hold copies of the strings, which live until the loop
  // ends.
  for (const std::string& named : {find("/api/v2/stocks-report/products/products").named, command_lists()[0].named}) {
    EXPECT_EQ(std::ranges::count_if(lines, [&](const std::string& line) { return line.ends_with(named); }), 1) << named;
  }

  // Scripted anew for this command, which only has to succeed beside the three odd records; its
  // warnings are not checked.
  answer_with_odd_record(find("/api/v1/supplier/orders"));
  answer_with_odd_record(find("/adv/v1/promotion/count"));
  answer_with_odd_record(find("/adv/v3/fullstats"));
  const auto today = harness_.invoke("get_realtime_today");
  EXPECT_TRUE(today.ok) << today.body;
}

}  // namespace
}  // namespace quillon::app::testing
