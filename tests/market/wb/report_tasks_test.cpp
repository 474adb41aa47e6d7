/*
 * Checks reports that the server prepares as a task: one request creates it, polls five seconds
 * apart ask for its status, and a last request downloads the rows. The fixture queues answers for
 * these three steps separately, so a test can make one step fail and count how far the call went.
 * Pauses are recorded by the test support, which lets the tests check thirty waits by value.
 * Request counts below are therefore sums of creation, polls and download.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "market/wb/report_tasks.h"
#include "tests/market/wb/fetch_test_support.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono_literals;

std::string status_body(const std::string& status) { return R"({"data":{"status":")" + status + R"("}})"; }

class ReportTasks : public FetchTest {
 protected:
  // The kind is the part of the path that tells reports apart, so the same three helpers serve
  // paid_storage and acceptance_report.
  void answer_create(std::vector<fakes::FakeAnswer> answers, const std::string& kind = "paid_storage") {
    answer("GET", "analytics", "/api/v1/" + kind, std::move(answers));
  }
  void answer_status(std::vector<fakes::FakeAnswer> answers, const std::string& kind = "paid_storage") {
    // The task id is a placeholder in the route, so the answer does not depend on which id the
    // creation returned.
    answer("GET", "analytics", "/api/v1/" + kind + "/tasks/{task_id}/status", std::move(answers));
  }
  void answer_download(std::vector<fakes::FakeAnswer> answers, const std::string& kind = "paid_storage") {
    answer("GET", "analytics", "/api/v1/" + kind + "/tasks/{task_id}/download", std::move(answers));
  }
  void task_abc() { answer_create({ok(R"({"data":{"taskId":"abc"}})")}); }

  auto paid_storage() { return fetch_paid_storage_report(adapter(), "T", "2025-03-01", "2025-03-07"); }

  std::vector<std::string> targets() {
    std::vector<std::string> all;
    for (const auto& request : requests()) all.push_back(request.target);
    return all;
  }

  // Takes the answer by value and changes the copy, so one answer can stand for many polls in a
  // row.
  static fakes::FakeAnswer repeated(fakes::FakeAnswer answer, std::uint32_t times) {
    answer.repeat = times;
    return answer;
  }
};

TEST_F(ReportTasks, CreatePollOnceAndDownload) {
  task_abc();
  answer_status({ok(status_body("done"))});
  answer_download({ok("[]")});
  const auto rows = paid_storage();
  ASSERT_TRUE(rows.has_value()) << debug_form(rows.error());
  EXPECT_TRUE(rows->empty());
  EXPECT_EQ(targets(), (std::vector<std::string>{"/analytics/api/v1/paid_storage?dateFrom=2025-03-01&dateTo=2025-03-07",
                                                 "/analytics/api/v1/paid_storage/tasks/abc/status",
                                                 "/analytics/api/v1/paid_storage/tasks/abc/download"}));
  for (const auto& request : requests()) {
    EXPECT_EQ(request.header("Authorization"), "T");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
  }
  // One poll goes with one pause, so the wait comes before the first status request too, not just
  // between polls.
  EXPECT_EQ(pauses(), (Pauses{5s}));
  EXPECT_EQ(out_lines(), (std::vector<std::string>{
                             "📋 [paid_storage] Создание задания: 2025-03-01 → 2025-03-07",
                             "📋 [paid_storage] Task ID: abc",
                             "📋 [paid_storage] Статус: done (попытка 1/30)",
                             "📋 [paid_storage] Скачивание отчёта...",
                             "📋 [paid_storage] Получено 0 строк",
                         }));
}

// Both statuses are final: the call ends after creation and one poll, without waiting for further
// polls or asking for a download.
TEST_F(ReportTasks, CancelledTaskEndsWithoutDownload) {
  for (const std::string status : {"canceled", "purged"}) {
    fake().reset();
    task_abc();
    answer_status({ok(status_body(status))});
    const auto rows = paid_storage();
    ASSERT_FALSE(rows.has_value());
    EXPECT_EQ(display_text(rows.error()), "Несоответствие API: Задание abc отменено: " + status);
    EXPECT_EQ(requests().size(), 2u);
  }
}

// The comparison keeps case and spaces, so "Done" and " done" count as still running and cost
// another poll. That gives one creation, three polls and one download. A 204 on the download is a
// successful report without data, with a line of its own.
TEST_F(ReportTasks, OnlyTheExactDoneIsFinal) {
  task_abc();
  answer_status({ok(status_body("Done")), ok(status_body(" done")), ok(status_body("done"))});
  answer_download({reply(204)});
  const auto rows = paid_storage();
  ASSERT_TRUE(rows.has_value()) << debug_form(rows.error());
  EXPECT_EQ(requests().size(), 5u);
  EXPECT_EQ(pauses(), (Pauses{5s, 5s, 5s}));
  EXPECT_EQ(out_lines().back(), "📋 [paid_storage] Пустой отчёт — нет данных");
}

// A status that does not read uses up one of the thirty polls without a line or an error. If the
// thirtieth does not read either, the call times out: 31 requests are the creation and the polls,
// with no download.
TEST_F(ReportTasks, UnreadablePollsAreSilentUntilTheThirtieth) {
  answer_create({ok(R"({"data":{"taskId":"abc"}})")}, "acceptance_report");
  answer_status({repeated(ok("<html>"), 30)}, "acceptance_report");
  const auto rows = fetch_acceptance_report(adapter(), "T", "2025-03-01", "2025-03-07");
  ASSERT_FALSE(rows.has_value());
  EXPECT_EQ(display_text(rows.error()), "Несоответствие API: Таймаут ожидания отчёта acceptance_report (abc)");
  EXPECT_EQ(pauses(), Pauses(30, 5s));
  EXPECT_EQ(requests().size(), 31u);
  EXPECT_EQ(out_lines().size(), 2u);
}

// Running out of polls is not a timeout when the last status was readable: the download is tried
// anyway. This is the counterpart of the unreadable polls above, and a change to the polling loop
// has to keep the two endings apart.
TEST_F(ReportTasks, ThirtyRunningPollsStillDownload) {
  task_abc();
  answer_status({repeated(ok(status_body("processing")), 30)});
  answer_download({ok(R"([{"nmId":5,"warehouse":"Коледино"}])")});
  const auto rows = paid_storage();
  ASSERT_TRUE(rows.has_value()) << debug_form(rows.error());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].warehouse, "Коледино");
  EXPECT_EQ(pauses(), Pauses(30, 5s));
  const auto lines = out_lines();
  EXPECT_EQ(lines[lines.size() - 3], "📋 [paid_storage] Статус: processing (попытка 30/30)");
  EXPECT_EQ(lines[lines.size() - 2], "📋 [paid_storage] Скачивание отчёта...");
}

// An HTTP refusal is treated differently from an unreadable status: it ends the polling with its
// own error. The three requests are the creation and two polls.
TEST_F(ReportTasks, RefusedPollEndsAtOnce) {
  task_abc();
  answer_status({ok(status_body("processing")), reply(404, "gone")});
  const auto rows = paid_storage();
  ASSERT_FALSE(rows.has_value());
  EXPECT_EQ(display_text(rows.error()), "Ошибка HTTP 404: gone");
  EXPECT_EQ(requests().size(), 3u);
}

TEST_F(ReportTasks, DownloadThatIsNoArray) {
  task_abc();
  answer_status({ok(status_body("done"))});
  answer_download({ok(R"({"data":[]})")});
  const auto rows = paid_storage();
  ASSERT_FALSE(rows.has_value());
  ASSERT_NE(rows.error().as<MarketplaceError::NotTheRecord>(), nullptr) << debug_form(rows.error());
  EXPECT_EQ(requests().size(), 3u);  // the same report would come back: the download is not asked again
  EXPECT_THAT(out_lines().back(), ::testing::StartsWith("⚠️ [paid_storage] Ошибка парсинга отчёта: "));
  EXPECT_THAT(out_lines().back(), ::testing::EndsWith(R"(. Первые 300 символов: {"data":[]})"));
}

// Without a task id there is nothing to poll, so a 204 is a failure here, though it is a valid
// answer for the download. Its quoted body is empty, and of the 250 letters the first 200
// characters are quoted.
TEST_F(ReportTasks, CreationAnswerThatDoesNotRead) {
  answer_create({on_every_try(reply(204)), on_every_try(ok(repeat_text("ы", 250)))});
  const auto empty = paid_storage();
  ASSERT_FALSE(empty.has_value());
  ASSERT_NE(empty.error().as<MarketplaceError::Parse>(), nullptr);
  EXPECT_THAT(out_lines().back(), ::testing::StartsWith("⚠️ [paid_storage] Ошибка парсинга create response: "));
  EXPECT_THAT(out_lines().back(), ::testing::EndsWith(". Body: "));
  const auto page = paid_storage();
  ASSERT_FALSE(page.has_value());
  EXPECT_THAT(out_lines().back(), ::testing::EndsWith(". Body: " + repeat_text("ы", 200)));
  // Four tries for each of the two calls, and no status request after them.
  EXPECT_EQ(requests().size(), 8u);
}

// A slash left as it is would split the id into two path segments and lead to another route. The
// canceled status ends the call early, so the address of the poll is the last thing sent.
TEST_F(ReportTasks, TaskIdIsOnePathSegment) {
  answer_create({ok(R"({"data":{"taskId":"a/b c"}})")});
  answer_status({ok(status_body("canceled"))});
  (void)paid_storage();
  ASSERT_EQ(requests().size(), 2u);
  EXPECT_EQ(requests()[1].target, "/analytics/api/v1/paid_storage/tasks/a%2Fb%20c/status");
  // Letters, digits and the hyphen stay, while the underscore, dot and tilde are escaped as well.
  // A letter outside ASCII is escaped byte by byte: ж becomes %D0%B6.
  EXPECT_EQ(task_id_segment("A-z_0.9~ж"), "A-z%5F0%2E9%7E%D0%B6");
}

}  // namespace
}  // namespace quillon::market::testing
