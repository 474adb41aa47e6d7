/*
 * Drives the detailed sales report download against a fake server and checks the requests sent,
 * the rows returned and the lines printed. Paging goes by a cursor: a full page is followed by a
 * request carrying the rrdId of its last row, and a short or empty page ends the download. The
 * same paging is checked in two forms, one that collects the rows and one that streams them in
 * batches to a sink. Answers are queued per test and used up in order, so a request too many or
 * too few shifts what the next call receives.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/text/plural_ru.h"
#include "market/wb/finance/finance_report.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

using std::chrono::March;

constexpr time::CalendarDay day(unsigned d) { return time::CalendarDay{std::chrono::year{2025} / March / d}; }

// A page of rows that carry only their rrdId (none: the key is left out).
std::string page_of(const std::vector<std::optional<std::int64_t>>& ids) {
  // The opening bracket makes the size 1, so a comma is written from the second row on.
  std::string page = "[";
  for (const auto& id : ids) {
    if (page.size() > 1) page += ',';
    page += id ? R"({"nmId":7,"rrdId":)" + std::to_string(*id) + "}" : R"({"nmId":7})";
  }
  return page + "]";
}

// A row without an rrdId shows as -1, which keeps the result the same length as the rows.
std::vector<std::int64_t> rrd_ids(const std::vector<WBDetailReportItem>& rows) {
  std::vector<std::int64_t> ids;
  for (const auto& row : rows) ids.push_back(row.rrd_id.value_or(-1));
  return ids;
}

// What a streamed download hands over: each page's announced size and its batches' rrdIds.
class RecordingSink final : public FinanceRowSink {
 public:
  void leave_out(std::span<const json::LeftOutElement> rows) override { left_out += rows.size(); }
  void begin_page(std::size_t rows) override { pages.push_back(rows); }
  void take(std::span<const WBDetailReportItem> rows) override {
    // The ids are copied out of the span, so the sink holds nothing that points into the caller's
    // batch after the call.
    batches.push_back(rrd_ids(std::vector<WBDetailReportItem>(rows.begin(), rows.end())));
  }

  std::vector<std::size_t> pages;
  std::vector<std::vector<std::int64_t>> batches;
  std::size_t left_out = 0;
};

class FinanceReport : public FetchTest {
 protected:
  void answer_pages(std::vector<fakes::FakeAnswer> answers) {
    answer("POST", "finance", "/api/finance/v1/sales-reports/detailed", std::move(answers));
  }

  // The paging routine with pages of three rows, so that paging shows without 100000-row pages.
  auto fetch_in_pages_of_three() {
    // Three is the page size that counts as full here: three rows lead to another request, two
    // rows end the download.
    return fetch_finance_report_v1(adapter(), "T",
                                   {.period = "daily", .limit = 3, .date_from = time::UtcInstant{day(3)},
                                    .date_to = time::UtcInstant{day(3)}});
  }
};

// A 204 on the first request is a valid empty report, not an error, and the closing total is still
// printed with 0 rows. The first request starts from rrdId 0.
TEST_F(FinanceReport, WeeklyPageRequestAndAnEmptyFirstAnswer) {
  answer_pages({reply(204)});
  const auto rows = fetch_finance_report_v1_page(adapter(), "T", day(3), day(9), ReportPeriod::Weekly);
  ASSERT_TRUE(rows.has_value()) << debug_form(rows.error());
  EXPECT_TRUE(rows->empty());
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].target, "/finance/api/finance/v1/sales-reports/detailed");
  EXPECT_EQ(sent[0].header("Authorization"), "T");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].body, R"({"dateFrom":"2025-03-03","dateTo":"2025-03-09","limit":100000,"period":"weekly","rrdId":0})");
  EXPECT_EQ(out_lines(), (std::vector<std::string>{
                             R"(📊 [sales-reports/detailed v1] Запрос: 2025-03-03 → 2025-03-09, rrdId=0, period=Some("weekly"))",
                             "📊 [sales-reports/detailed v1] Статус: 204 No Content, длина ответа: 0 байт",
                             "📊 [sales-reports/detailed v1] HTTP 204 / пустой ответ — конец данных",
                             "📊 [sales-reports/detailed v1] Итого: 0 строк за период 2025-03-03 — 2025-03-09",
                         }));
  EXPECT_TRUE(err_lines().empty());
}

// Without a period the key is left out of the body and printed as None, and the limit falls back
// to 100000. The end of 03-09 23:59:59 has to stay 2025-03-09: read in a zone three hours ahead of
// UTC it would become the 10th.
TEST_F(FinanceReport, NoPeriodAndNoLimitAndALateUtcEnd) {
  using namespace std::chrono_literals;
  answer_pages({ok("")});
  const auto rows = fetch_finance_report_v1(
      adapter(), "T", {.date_from = time::UtcInstant{day(3)}, .date_to = time::UtcInstant{day(9)} + 23h + 59min + 59s});
  ASSERT_TRUE(rows.has_value()) << debug_form(rows.error());
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_EQ(requests()[0].body, R"({"dateFrom":"2025-03-03","dateTo":"2025-03-09","limit":100000,"rrdId":0})");
  EXPECT_EQ(out_lines().front(), "📊 [sales-reports/detailed v1] Запрос: 2025-03-03 → 2025-03-09, rrdId=0, period=None");
  // An empty body with status 200 ends the data just as a 204 does. The line is the third, after
  // the request and status lines.
  EXPECT_EQ(out_lines()[2], "📊 [sales-reports/detailed v1] HTTP 204 / пустой ответ — конец данных");
}

// Two full pages move the cursor from 0 to 13 and then to 23, and the 204 ends the download.
// Because the second page is full too, a third request is needed to learn that nothing follows.
TEST_F(FinanceReport, FullPagesFollowTheLastRowsCursor) {
  answer_pages({ok(page_of({11, 12, 13})), ok(page_of({21, 22, 23})), reply(204)});
  const auto rows = fetch_in_pages_of_three();
  ASSERT_TRUE(rows.has_value()) << debug_form(rows.error());
  EXPECT_EQ(rrd_ids(*rows), (std::vector<std::int64_t>{11, 12, 13, 21, 22, 23}));
  EXPECT_EQ((*rows)[0].nm_id, 7);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[0].body.ends_with(R"("limit":3,"period":"daily","rrdId":0})")) << sent[0].body;
  EXPECT_TRUE(sent[1].body.ends_with(R"("rrdId":13})")) << sent[1].body;
  EXPECT_TRUE(sent[2].body.ends_with(R"("rrdId":23})")) << sent[2].body;
  EXPECT_EQ(out_lines()[2], "📊 [sales-reports/detailed v1] Получено 3 строки (v1)");
  EXPECT_EQ(out_lines().back(), "📊 [sales-reports/detailed v1] Итого: 6 строк за период 2025-03-03 — 2025-03-03");
  // Pages are asked for one after another without a wait between them.
  EXPECT_TRUE(pauses().empty());
}

TEST_F(FinanceReport, ShortOrEmptyPageEndsTheDownload) {
  for (const std::string& last_page : {page_of({11, 12}), std::string{"[]"}}) {
    // Clears the previous round, so that the request count below belongs to this page alone.
    fake().reset();
    answer_pages({ok(last_page)});
    const auto rows = fetch_in_pages_of_three();
    ASSERT_TRUE(rows.has_value()) << debug_form(rows.error());
    EXPECT_EQ(rows->size(), last_page == "[]" ? 0u : 2u);
    EXPECT_EQ(requests().size(), 1u) << last_page;
  }
  // An empty list is reported as 0 rows received, unlike an empty body, which prints the
  // end-of-data line.
  EXPECT_THAT(out_lines(), ::testing::Contains("📊 [sales-reports/detailed v1] Получено 0 строк (v1)"));
}

// A failure on a later page fails the whole collecting call, so a caller can't take the first
// three rows for the complete report.
TEST_F(FinanceReport, PageThatDoesNotReadDropsEarlierRows) {
  const std::string long_text = repeat_text("ж", 2500);
  answer_pages({ok(page_of({11, 12, 13})), on_every_try(ok(long_text))});
  const auto rows = fetch_in_pages_of_three();
  // One request for the first page and four tries for the unreadable second one.
  EXPECT_EQ(requests().size(), 5u);
  ASSERT_FALSE(rows.has_value());
  ASSERT_NE(rows.error().as<MarketplaceError::Parse>(), nullptr) << debug_form(rows.error());
  const std::string line = out_lines().back();
  EXPECT_TRUE(line.starts_with("⚠️ [sales-reports/detailed v1] Ошибка парсинга: ")) << line;
  // The quote is cut by characters, not bytes: 2000 of these two-byte letters are 4000 bytes of
  // UTF-8, and no letter is split.
  EXPECT_TRUE(line.ends_with(". Первые 2000 символов: " + repeat_text("ж", 2000))) << line;
}

// Three rows make a full page, so more may follow, but the last row gives no rrdId to continue
// from. The download fails instead of passing the rows off as complete or asking again from an old
// cursor. The queued empty list stays unused, as the single request shows.
TEST_F(FinanceReport, FullPageWithoutCursorEndsWithAnError) {
  answer_pages({ok(page_of({11, 12, std::nullopt})), ok("[]")});
  const auto rows = fetch_in_pages_of_three();
  ASSERT_FALSE(rows.has_value());
  EXPECT_EQ(display_text(rows.error()), "Несоответствие API: нет rrdId в последней строке полной страницы");
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_EQ(out_lines().back(),
            "⚠️ [sales-reports/detailed v1] нет rrdId в последней строке полной страницы — загрузка прервана");
}

// The 400 is not tried again: it uses up one answer, so the second call meets the broken body
// first. The text of the refusal is taken from the detail field of its JSON body.
TEST_F(FinanceReport, RefusedRequestAndBrokenBodyPassOnTheirErrors) {
  answer_pages({reply(400, R"({"detail":"bad"})"), on_every_try(broken_off(page_of({1, 2}), 5))});
  const auto refused = fetch_in_pages_of_three();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(display_text(refused.error()), "Ошибка HTTP 400: bad");
  const auto broken = fetch_in_pages_of_three();
  ASSERT_FALSE(broken.has_value());
  EXPECT_NE(broken.error().as<MarketplaceError::HttpClientBuildError>(), nullptr) << debug_form(broken.error());
  // Only the request lines: neither failure prints a line of the routine's own.
  EXPECT_EQ(out_lines().size(), 2u);
}

TEST_F(FinanceReport, StreamedPagesComeInBatchesAndABadPageHandsOverNothing) {
  // The second page is no list of rows: nothing of it reaches the sink.
  answer_pages({ok(page_of({11, 12, 13})), ok(R"({"rows":[{"rrdId":21},{"rrdId":22},{"rrdId":23}]})")});
  RecordingSink sink;
  const auto streamed = stream_finance_report_v1(
      adapter(), "T", {.period = "daily", .limit = 3, .date_from = time::UtcInstant{day(3)}, .date_to = time::UtcInstant{day(3)}},
      sink);
  ASSERT_FALSE(streamed.has_value());
  const auto* refused = streamed.error().as<MarketplaceError::NotTheRecord>();
  ASSERT_NE(refused, nullptr) << debug_form(streamed.error());
  // An empty path points at the answer as a whole, since an object stands where the list was
  // expected.
  EXPECT_EQ(refused->path, "");
  EXPECT_EQ(requests().size(), 2u);  // the same page would come back: it is not asked again
  EXPECT_EQ(sink.pages, (std::vector<std::size_t>{3}));
  // Rows already handed over stay with the sink although the call fails. A sink that stores rows
  // must therefore expect a partial report, which the collecting form never returns.
  EXPECT_EQ(sink.batches, (std::vector<std::vector<std::int64_t>>{{11, 12, 13}}));
}

TEST_F(FinanceReport, ARowThatDoesNotReadIsLeftOutAndThePagesGoOnFromTheLastRow) {
  // A full page whose last row does not read goes on from that row's rrdId.
  answer_pages({ok(R"([{"rrdId":11},{"rrdId":12,"nmId":"x"},{"rrdId":13}])"),
                ok(R"([{"rrdId":21},{"rrdId":22},{"rrdId":23,"quantity":1.5}])"), reply(204)});
  RecordingSink sink;
  const auto streamed = stream_finance_report_v1(
      adapter(), "T", {.period = "daily", .limit = 3, .date_from = time::UtcInstant{day(3)}, .date_to = time::UtcInstant{day(3)}},
      sink);
  ASSERT_TRUE(streamed.has_value()) << debug_form(streamed.error());
  // The count covers the rows handed to the sink: six came in two pages, two were left out, four
  // remain.
  EXPECT_EQ(*streamed, 4u);
  EXPECT_EQ(sink.batches, (std::vector<std::vector<std::int64_t>>{{11, 13}, {21, 22}}));
  EXPECT_EQ(sink.left_out, 2u);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[1].body.ends_with(R"("rrdId":13})")) << sent[1].body;
  // The second page has two readable rows out of three. It still counts as full, because the rows
  // left out are counted too; otherwise the download would stop here and lose what follows.
  EXPECT_TRUE(sent[2].body.ends_with(R"("rrdId":23})")) << sent[2].body;

  // Collected, the rows left out come with the rows read.
  answer_pages({ok(R"([{"rrdId":31},{"rrdId":"x"}])")});
  const auto collected = fetch_in_pages_of_three();
  ASSERT_TRUE(collected.has_value()) << debug_form(collected.error());
  EXPECT_EQ(rrd_ids(*collected), (std::vector<std::int64_t>{31}));
  // Two rows are fewer than the limit of three, so the page is the last one and the unreadable
  // rrdId of its final row is not needed as a cursor.
  ASSERT_EQ(collected->left_out.size(), 1u);
  EXPECT_EQ(collected->left_out.front().error.path, "rrdId");
}

// Two rows more than a batch holds give one full batch and a second one of two rows. The page is
// still announced once, with its full size, before it is split.
TEST_F(FinanceReport, StreamedPageOfManyBatchesKeepsReportOrder) {
  std::vector<std::optional<std::int64_t>> ids;
  for (std::int64_t id = 1; id <= static_cast<std::int64_t>(finance_batch_rows) + 2; ++id) ids.emplace_back(id);
  answer_pages({ok(page_of(ids))});
  RecordingSink sink;
  const auto streamed = stream_finance_report_v1_page(adapter(), "T", day(3), day(3), ReportPeriod::Daily, sink);
  ASSERT_TRUE(streamed.has_value()) << debug_form(streamed.error());
  EXPECT_EQ(*streamed, ids.size());
  EXPECT_EQ(sink.pages, (std::vector<std::size_t>{ids.size()}));
  ASSERT_EQ(sink.batches.size(), 2u);
  EXPECT_EQ(sink.batches[0].size(), finance_batch_rows);
  EXPECT_EQ(sink.batches[1], (std::vector<std::int64_t>{static_cast<std::int64_t>(finance_batch_rows) + 1,
                                                        static_cast<std::int64_t>(finance_batch_rows) + 2}));
  // The noun form is chosen by the same rule as in the code under test, so the expected line stays
  // right if finance_batch_rows changes.
  EXPECT_EQ(out_lines().back(), "📊 [sales-reports/detailed v1] Итого: " +
                                    text::count_ru(ids.size(), {"строка", "строки", "строк"}) +
                                    " за период 2025-03-03 — 2025-03-03");
}

}  // namespace
}  // namespace quillon::market::testing
