/*
 * Runs the chunked finance download against scripted answers and a fake clock, and judges it by
 * the bodies sent, the pauses recorded and the lines printed. The download splits an interval into
 * daily and weekly parts, cuts each part into chunks of a limited length and sends them in order
 * with a minute between them. A chunk that fails is asked for again day by day. A cancel flag
 * stops the work before a chunk or within a pause, and what has already arrived is kept. Answers
 * are used up in turn, so each test scripts them in the order of the expected requests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "core/time/fake_clock.h"
#include "market/wb/finance/cancellable_sleep.h"
#include "market/wb/finance/finance_chunked.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono;

constexpr time::CalendarDay d(unsigned m, unsigned day) { return time::CalendarDay{year{2025} / month{m} / day}; }

// A finance page of `count` rows.
std::string rows(std::size_t count) {
  // rows(2) gives [{"rrdId":1},{"rrdId":2}] and rows(0) gives an empty array.
  std::string page = "[";
  for (std::size_t i = 0; i < count; ++i) page += std::string{i > 0 ? "," : ""} + R"({"rrdId":)" + std::to_string(i + 1) + "}";
  return page + "]";
}

using Span = std::pair<time::CalendarDay, time::CalendarDay>;

// Keeps the order of the entries, so comparing spans also checks the order of the download.
std::vector<Span> spans(const std::vector<FinanceChunkEntry>& entries) {
  std::vector<Span> found;
  for (const auto& entry : entries) found.emplace_back(entry.first_day, entry.last_day);
  return found;
}

class FinanceChunked : public FetchTest {
 protected:
  // Today is Monday 2025-02-10 on the local clock, three hours east of UTC, and still Sunday in UTC:
  // the week that ends on 2025-02-09 counts as closed only by the local date.
  time::FakeClock clock{time::UtcInstant{sys_days{d(2, 9)}} + 22h, hours{3}};

  // One answer serves one request, whether that asks for a chunk or for a single fallback day.
  void answer_pages(std::vector<fakes::FakeAnswer> answers) {
    answer("POST", "finance", "/api/finance/v1/sales-reports/detailed", std::move(answers));
  }

  // Cuts each body just before its limit, which follows the two dates, so the expected strings
  // have no closing brace.
  std::vector<std::string> sent_intervals() {
    std::vector<std::string> intervals;
    for (const auto& request : requests()) intervals.push_back(request.body.substr(0, request.body.find(",\"limit\"")));
    return intervals;
  }

  // A minute is expected as sixty pauses of one second, not as one long pause, because the wait is
  // taken in steps that let a cancel flag end it early.
  std::vector<nanoseconds> seconds(std::size_t count) { return std::vector<nanoseconds>(count, 1s); }

 private:
  // Declared after the clock it refers to, so it is destroyed first and does not outlive it.
  time::ScopedClock scoped_{clock};
};

TEST_F(FinanceChunked, WeeklyPartInTwoChunksWithAMinuteBetween) {
  answer_pages({ok(rows(3)), ok(rows(3))});
  // 35 days, Monday to Sunday, form one weekly part. The limit of 31 puts the first chunk's end at
  // 2025-02-05, 30 days after its start, and leaves four days for the second. Chunks need not end
  // on a week's boundary.
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(1, 6), d(2, 9), 31, nullptr);
  ASSERT_EQ(spans(entries), (std::vector<Span>{{d(1, 6), d(2, 5)}, {d(2, 6), d(2, 9)}}));
  EXPECT_EQ(entries[1].rows.size(), 3u);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, R"({"dateFrom":"2025-01-06","dateTo":"2025-02-05","limit":100000,"period":"weekly","rrdId":0})");
  EXPECT_EQ(sent[1].body, R"({"dateFrom":"2025-02-06","dateTo":"2025-02-09","limit":100000,"period":"weekly","rrdId":0})");
  // The minute falls between the two chunks only, with none after the last.
  EXPECT_EQ(clock.pauses(), seconds(60));
  const auto lines = out_lines();
  EXPECT_EQ(lines.front(), R"(💰 [finance_chunked] Интервал 2025-01-06 → 2025-02-09 (35 дней) разделён на 1 part(ов): ["2025-01-06..2025-02-09 Weekly"])");
  EXPECT_THAT(lines, ::testing::IsSupersetOf({
                         "   ✅ [finance_chunked] Чанк 1 (Weekly): 2025-01-06 → 2025-02-05 → 3 строки",
                         "   ⏳ [finance_chunked] Пауза 60 сек (rate limit reportDetailByPeriod 1/мин)...",
                         "   ✅ [finance_chunked] Чанк 2 (Weekly): 2025-02-06 → 2025-02-09 → 3 строки",
                     }));
  EXPECT_EQ(lines.back(), "💰 [finance_chunked] Итого 6 строк (2 чанка) за интервал 2025-01-06 → 2025-02-09");
}

TEST_F(FinanceChunked, ChunkNumbersRunOnAcrossParts) {
  // Wednesday 2025-01-15 .. Tuesday 2025-02-11: daily days, two closed weeks and more, the running week.
  answer_pages({ok("[]"), ok("[]"), ok("[]")});
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(1, 15), d(2, 11), 31, nullptr);
  // An empty page still makes an entry, so an interval without sales can be told from one that
  // failed.
  EXPECT_EQ(entries.size(), 3u);
  // The weekly part in the middle is 21 days long, below the limit of 31, and stays one chunk.
  EXPECT_EQ(sent_intervals(), (std::vector<std::string>{R"({"dateFrom":"2025-01-15","dateTo":"2025-01-19")",
                                                        R"({"dateFrom":"2025-01-20","dateTo":"2025-02-09")",
                                                        R"({"dateFrom":"2025-02-10","dateTo":"2025-02-11")"}));
  EXPECT_EQ(clock.pauses(), seconds(120));
  EXPECT_THAT(out_lines(), ::testing::Contains("   ✅ [finance_chunked] Чанк 3 (Daily): 2025-02-10 → 2025-02-11 → 0 строк"));
}

TEST_F(FinanceChunked, FailedChunkIsAskedForDayByDay) {
  const std::string refusal = R"({"detail":"too long"})";
  // The first answer refuses the three-day chunk. The other three go to its days in turn: two
  // rows, a refusal and an empty page.
  answer_pages({reply(400, refusal), ok(rows(2)), reply(400, refusal), ok("[]")});
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(2, 10), d(2, 12), 31, nullptr);
  // The refused day leaves a gap in the entries, while the empty day keeps its place.
  ASSERT_EQ(spans(entries), (std::vector<Span>{{d(2, 10), d(2, 10)}, {d(2, 12), d(2, 12)}}));
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 4u);
  // Starts at 1 because request 0 is the chunk itself.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_THAT(sent[i].body, ::testing::HasSubstr(R"("period":"daily")"));
  EXPECT_EQ(sent_intervals()[2], R"({"dateFrom":"2025-02-11","dateTo":"2025-02-11")");
  // Four requests but only two minutes: the first day is asked for right after the failure, and
  // the pauses come between the days.
  EXPECT_EQ(clock.pauses(), seconds(120));
  const auto lines = out_lines();
  EXPECT_THAT(lines, ::testing::IsSupersetOf({
                         std::string{"   ⚠️  [finance_chunked] Чанк 1 (2025-02-10 → 2025-02-12, Daily) упал: Ошибка HTTP 400: too long. "
                                     "Пробуем по 1 дню (daily)..."},
                         std::string{"      ↳ [finance_chunked] День 2025-02-10: 2 строки"},
                         std::string{"      ❌ [finance_chunked] День 2025-02-11 пропущен: Ошибка HTTP 400: too long"},
                         std::string{"      ↳ [finance_chunked] День 2025-02-12: 0 строк"},
                     }));
  // Pauses between fallback days are taken without the line that is printed between chunks.
  EXPECT_THAT(lines, ::testing::Not(::testing::Contains(::testing::HasSubstr("Пауза"))));
  EXPECT_EQ(lines.back(), "💰 [finance_chunked] Итого 2 строки (2 чанка) за интервал 2025-02-10 → 2025-02-12");
}

TEST_F(FinanceChunked, FlagSetBeforeTheStart) {
  time::CancelFlag flag;
  flag.set();
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(1, 6), d(2, 9), 31, &flag);
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(requests().empty());
  const auto lines = out_lines();
  // The split, the cancellation and the total: the flag is looked at after the split is printed
  // and before the first request.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "   ⏹  [finance_chunked] Отмена: прерываем после 0 чанков");
  EXPECT_EQ(lines[2], "💰 [finance_chunked] Итого 0 строк (0 чанков) за интервал 2025-01-06 → 2025-02-09");
}

TEST_F(FinanceChunked, FlagSetDuringAPauseKeepsWhatArrived) {
  time::CancelFlag flag;
  CancellingClock cancelling{clock, flag, 10};
  // Takes the place of the fixture's clock until the test ends. The wrapper passes each pause on,
  // so they are still counted on `clock`.
  const time::ScopedClock scoped{cancelling};
  answer_pages({ok(rows(3))});
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(1, 6), d(2, 9), 31, &flag);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rows.size(), 3u);
  EXPECT_EQ(requests().size(), 1u);
  // The flag is set during the tenth pause and the remaining fifty are not taken. The second chunk
  // is never asked for.
  EXPECT_EQ(clock.pauses(), seconds(10));
  const auto lines = out_lines();
  EXPECT_EQ(lines[lines.size() - 2], "   ⏹  [finance_chunked] Отмена во время паузы — прерываем");
  EXPECT_EQ(lines.back(), "💰 [finance_chunked] Итого 3 строки (1 чанк) за интервал 2025-01-06 → 2025-02-09");
}

TEST_F(FinanceChunked, FlagSetInsideTheDayFallback) {
  time::CancelFlag flag;
  CancellingClock cancelling{clock, flag, 5};
  const time::ScopedClock scoped{cancelling};
  // The chunk fails and its first day succeeds. The flag then comes up in the fifth second of the
  // pause before the second day, so the empty first day is the only entry.
  answer_pages({reply(400, "x"), ok("[]")});
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(2, 10), d(2, 12), 31, &flag);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(requests().size(), 2u);
  EXPECT_EQ(clock.pauses(), seconds(5));
  EXPECT_EQ(out_lines().back(), "💰 [finance_chunked] Итого 0 строк (1 чанк) за интервал 2025-02-10 → 2025-02-12");
}

TEST_F(FinanceChunked, EmptyIntervalPrintsOneLine) {
  // The first day lies after the last, so the download returns before any request and prints no
  // total.
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(3, 10), d(3, 1), 31, nullptr);
  EXPECT_TRUE(entries.empty());
  EXPECT_TRUE(requests().empty());
  EXPECT_EQ(out_lines(), std::vector<std::string>{"💰 [finance_chunked] Пустой интервал 2025-03-10 → 2025-03-01"});
}

TEST_F(FinanceChunked, ChunkLengthBelowOneCountsAsOne) {
  answer_pages({ok("[]"), ok("[]")});
  // A length of 0 is raised to 1, so two days make two chunks.
  const auto entries = fetch_finance_report_chunked(adapter(), "T", d(2, 10), d(2, 11), 0, nullptr);
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(sent_intervals()[1], R"({"dateFrom":"2025-02-11","dateTo":"2025-02-11")");
}

TEST(CancellableSleep, SecondStepsUntilTheFlagIsSet) {
  time::FakeClock clock{time::UtcInstant{}};
  const time::ScopedClock scoped{clock};
  time::CancelFlag flag;
  cancellable_sleep(&flag, 60);
  cancellable_sleep(nullptr, 2);
  cancellable_sleep(&flag, 0);
  // 60 steps with an unset flag, 2 with no flag at all and none for zero seconds make 62.
  EXPECT_EQ(clock.pauses(), std::vector<nanoseconds>(62, 1s));
  flag.set();
  cancellable_sleep(&flag, 60);
  // With the flag already set, not even the first second is waited, and the count stays at 62.
  EXPECT_EQ(clock.pauses().size(), 62u);
}

}  // namespace
}  // namespace quillon::market::testing
