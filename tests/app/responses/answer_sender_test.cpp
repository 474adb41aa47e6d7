// The answer sender against the fake marketplace: what a successful and a failed post record, the
// posts that are never repeated, the daily cap and catch-up, the daily reset, and the loop's ticks.

#include "app/responses/answer_sender.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/responses/answer_notifications.h"
#include "app/responses/queue_building.h"
#include "app/wb_client.h"
#include "market/wb/wildberries_adapter.h"
#include "tests/app/responses/responses_test_support.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::responses::test {
namespace {

using namespace std::chrono_literals;

// The text the queue renders for R5. It is expected unchanged in the post, in the review row and
// in the notification.
const std::string spoken_thanks = "Спасибо, Анна! Рады, что вам понравилось 💚";
// The path without the role prefix, as scripts take it; recorded requests have "/feedbacks" in
// front.
constexpr char answer_path[] = "/api/v1/feedbacks/answer";

// Starts each test with one entry, R5, queued and already due, and a fake marketplace that accepts
// the token "T". A test that needs another state changes the rows with SQL.
class AnswerSender : public ResponsesTest {
 protected:
  // The order matters. Automatic sending must be on before the queue is built, or R5 would not be
  // queued to go out by itself, and the clock then moves from 12:00 to 12:10 to make it due.
  AnswerSender() {
    send_thanks_automatically();
    build({"R5"});
    fake_clock().advance(10min);
  }

  // Queues reviews through the real queue builder for seller 1, so rule, template and schedule
  // come from the settings and not from the test.
  void build(std::initializer_list<std::string_view> ids) {
    std::vector<reputation::WbReviewRow> page;
    for (std::string_view id : ids) page.push_back(fixture_review(id));
    (void)build_response_queue(db(), page, 1);
  }

  // A new adapter for each pass, so a test can shorten the timeout without affecting later passes.
  market::WildberriesAdapter client(std::uint64_t timeout_secs = 30) {
    market::ClientConfig config = wb_client_config();
    config.timeout_secs = timeout_secs;
    return market::new_wildberries_adapter(config).value();
  }

  SenderTickReport pass(std::uint64_t timeout_secs = 30) { return run_sender_tick(db(), client(timeout_secs), "T", 1); }

  // Replaces the answers to the next posts. The doubled braces are literal braces for `fmt`. A
  // failed assertion in a helper leaves just the helper, not the calling test.
  void answer_with(const std::string& answers) {
    ASSERT_TRUE(fake_->script_json(fmt::format(R"({{"method":"POST","role":"feedbacks","path":"{}","answers":{}}})",
                                               answer_path, answers)));
  }

  // Finds the posts of answers among the requests recorded since the last reset of the fake.
  std::vector<fakes::RecordedRequest> posts() const {
    std::vector<fakes::RecordedRequest> found;
    for (auto& request : fake_->requests()) {
      if (request.method == "POST" && request.target == std::string("/feedbacks") + answer_path) found.push_back(request);
    }
    return found;
  }

  std::unique_ptr<fakes::FakeWb> fake_ =
      fakes::FakeWb::start({.port = 0, .fixtures = fakes::default_wb_fixtures(), .token = "T", .scripts = {}}).value();

 private:
  // Has to stay below `fake_`: members are initialised in order of declaration, and this one reads
  // the address of the running fake. It is also destroyed first, so the variable does not outlive
  // the server it points to.
  quillon::testing::ScopedEnv wb_override_{market::wb_base_url_variable, fake_->base_url().c_str()};
};

// One delivered post leaves traces in six tables, and all of them have to carry the same time.
TEST_F(AnswerSender, ASuccessfulPostRecordsTheAnswerEverywhere) {
  const SenderTickReport report = pass();
  EXPECT_EQ(report.errors, std::vector<std::string>{});
  EXPECT_EQ(report.sent, 1u);
  const auto sent = posts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "T");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].body, R"({"id":"R5","text":")" + spoken_thanks + R"("})");

  // The clock starts at 12:00 and the constructor adds ten minutes.
  const std::string stamp = "2026-12-15T12:10:00+00:00";
  EXPECT_EQ(rows("SELECT status, sent_at, error FROM response_queue"), std::vector<std::string>{"sent|" + stamp + "|NULL"});
  EXPECT_EQ(rows("SELECT answer_text, answer_state, answer_create_date FROM wb_reviews WHERE id = 'R5'"),
            std::vector<std::string>{spoken_thanks + "|wbRu|" + stamp});
  // The queuing was recorded by the setup, so the audit trail reads as a history: queued, then
  // sent, both under rule 2 and template 1.
  EXPECT_EQ(rows("SELECT action, actor, rule_id, template_id FROM response_audit ORDER BY id"),
            (std::vector<std::string>{"auto_queued|system|2|1", "sent|system|2|1"}));
  EXPECT_EQ(rows("SELECT use_count, last_used_at FROM response_templates WHERE id = 1"),
            std::vector<std::string>{"1|" + stamp});
  EXPECT_EQ(rows("SELECT daily_count_today, daily_count_date FROM response_settings"),
            std::vector<std::string>{"1|2026-12-15"});
  EXPECT_EQ(rows("SELECT type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at "
                 "FROM notifications"),
            std::vector<std::string>{"response_sent|info|response_queue|1|Ответ на отзыв R5 отправлен|Auto-send "
                                     "успешно отправил ответ покупателю: «" + spoken_thanks +
                                     "»|/monitoring?tab=reputation&review=R5|{\"queue_id\":1,\"review_id\":\"R5\"}|" + stamp});
  // A sent entry is not due again: the second pass takes nothing and the number of posts stays at
  // 1.
  EXPECT_EQ(pass().taken, 0u);
  EXPECT_EQ(posts().size(), 1u);
}

// A failure must reach the seller and leave the counters alone, and time passing must not bring
// the entry back.
TEST_F(AnswerSender, AFailedPostIsVisibleAndNeverTakenAgain) {
  answer_with(R"([{"status":400,"fixture":"errors/400.invalidJsonSyntax.json"}])");
  EXPECT_EQ(pass().failed, 1u);
  EXPECT_EQ(rows("SELECT status, sent_at, error FROM response_queue"),
            std::vector<std::string>{"failed|NULL|Ошибка HTTP 400: Неверный синтаксис JSON"});
  EXPECT_EQ(rows("SELECT action, actor FROM response_audit ORDER BY id"),
            (std::vector<std::string>{"auto_queued|system", "failed|system"}));
  EXPECT_EQ(rows("SELECT type, severity, title FROM notifications"),
            std::vector<std::string>{"response_failed|critical|Не удалось отправить ответ на отзыв R5"});
  EXPECT_TRUE(db::test::text(db(), "SELECT body FROM notifications")
                  .starts_with("Auto-send упал на review R5: Ошибка HTTP 400: "));
  EXPECT_TRUE(db::test::text(db(), "SELECT body FROM notifications")
                  .ends_with(" — seller должен ответить вручную через Drill-down."));
  // The review stays unanswered, and neither the template's use count nor the daily count moves,
  // so a failed post does not use up the day's limit.
  EXPECT_EQ(rows("SELECT answer_state FROM wb_reviews WHERE id = 'R5'"), std::vector<std::string>{"none"});
  EXPECT_EQ(rows("SELECT use_count FROM response_templates WHERE id = 1"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("SELECT daily_count_today FROM response_settings"), std::vector<std::string>{"0"});
  fake_clock().advance(1h);
  EXPECT_EQ(pass().taken, 0u);
  EXPECT_EQ(posts().size(), 1u);
}

// One scripted behaviour of the marketplace, with the number of posts it should cause and the
// state it should leave.
struct NoSecondAnswer {
  const char* name;
  std::string answers;
  std::uint64_t timeout_secs;
  std::size_t posts;
  std::string status;
};

// After a 500 or a timeout the answer may already have been accepted, and a second post could
// publish it twice. A 429 says the request was turned away, so that one is repeated.
TEST_F(AnswerSender, APostIsRepeatedOnlyWhereTheMarketplaceSurelyDidNotTakeIt) {
  // In the slow case the answer would come after 1500 ms, but the client gives up after 1 s, so
  // even a later 204 is unknown to it.
  const NoSecondAnswer cases[] = {
      {"500", R"([{"status":500,"body":"down","repeat":4}])", 30, 1, "failed"},
      {"slow", R"([{"status":204,"delay_ms":1500,"repeat":4}])", 1, 1, "failed"},
      {"429, then 204", R"([{"status":429,"body":"wait"},{"status":204}])", 30, 2, "sent"},
  };
  for (const NoSecondAnswer& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the posts of the previous case, so the counts below belong to this one.
    fake_->reset();
    // Puts the entry back in line, since the previous case left it failed. Its scheduled time is
    // still in the past.
    run("UPDATE response_queue SET status = 'pending'");
    answer_with(c.answers);
    const auto pauses_before = fake_clock().pauses().size();
    (void)pass(c.timeout_secs);
    EXPECT_EQ(posts().size(), c.posts);
    EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{c.status});
    // The wait before the repeat runs on the fake clock. The last recorded pause is checked
    // because earlier ones stay in the list.
    if (c.posts == 2) {
      EXPECT_EQ(fake_clock().pauses().back(), 20s);
    }
    if (c.posts == 1) {
      EXPECT_EQ(fake_clock().pauses().size(), pauses_before);
    }
  }
}

// A pass can last a while, so the seller may cancel an entry while an earlier one is being posted.
// The sender must respect that.
TEST_F(AnswerSender, AnEntryCancelledDuringThePassIsNotPosted) {
  build({"R2"});  // due at 12:20
  // Makes R2 due together with R5, so that one pass would post both.
  run("UPDATE response_queue SET scheduled_at = '2026-12-15T12:00:00+00:00'");
  // Holds R5's answer for 700 ms of real time, which leaves room to cancel R2 before its turn.
  answer_with(R"([{"status":204,"delay_ms":700}])");
  std::thread sender([&] { (void)pass(); });
  while (posts().empty()) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(ok("cancel_response_queue_entry", R"({"id":2})"), "null");
  // The thread has to finish before the rows are read, or R5 might still be on its way.
  sender.join();
  EXPECT_EQ(posts().size(), 1u);
  EXPECT_EQ(rows("SELECT review_id, status FROM response_queue ORDER BY id"),
            (std::vector<std::string>{"R5|sent", "R2|cancelled"}));
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit WHERE action = 'cancelled'"), 1);
}

// An entry left in "sending" may or may not have been delivered. It is therefore settled as
// unconfirmed and left to the seller, unless the claim belongs to this very process, which may
// still be posting.
TEST_F(AnswerSender, AnEntryAnEndedProcessLeftSendingIsSettledUnconfirmedAndNeverPosted) {
  const struct {
    const char* name;
    std::optional<std::string> claimed_by;
    std::string status;  // after the settling
  } cases[] = {
      {"an earlier process", "earlier-run", "unconfirmed"},
      {"a claim older than the stamp", std::nullopt, "unconfirmed"},
      {"this process, still posting", sender_run_id(), "sending"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    run("DELETE FROM response_audit; DELETE FROM notifications");
    // Sets the state directly, with a missing claim written as an unquoted NULL.
    run(fmt::format("UPDATE response_queue SET status = 'sending', error = NULL, claimed_by = {}",
                    c.claimed_by ? "'" + *c.claimed_by + "'" : std::string("NULL")));
    // A pass ignores entries in "sending", whoever claimed them; settling is a separate step.
    EXPECT_EQ(pass().taken, 0u);
    ASSERT_TRUE(settle_interrupted_sends(db(), 1));
    EXPECT_TRUE(posts().empty());
    const bool settled = c.status == "unconfirmed";
    EXPECT_EQ(rows("SELECT status, error, sent_at FROM response_queue"),
              std::vector<std::string>{c.status + "|" + (settled ? std::string(interrupted_send_error) : "NULL") +
                                       "|NULL"});
    EXPECT_EQ(rows("SELECT action, actor FROM response_audit"),
              settled ? std::vector<std::string>{"unconfirmed|system"} : std::vector<std::string>{});
    EXPECT_EQ(rows("SELECT type, severity, title, action_url FROM notifications"),
              settled ? std::vector<std::string>{"response_unconfirmed|warning|Ответ на отзыв R5 не подтверждён|"
                                                 "/monitoring?tab=reputation&review=R5"}
                      : std::vector<std::string>{});
    // Settling again finds nothing more to do.
    ASSERT_TRUE(settle_interrupted_sends(db(), 1));
    // Still one audit row after the second call, because an unconfirmed entry no longer matches.
    EXPECT_EQ(integer("SELECT count(*) FROM response_audit"), settled ? 1 : 0);
  }
}

// The post succeeded but the result cannot be saved. Calling that a failure would invite a second
// answer, so the entry stays in "sending" until a later process settles it.
TEST_F(AnswerSender, ARecordThatCannotBeWrittenAfterADeliveredPostIsNeverAFailure) {
  // The trigger refuses just the change to "sent". A change to "failed" would still go through, so
  // the checks below would see it.
  run("CREATE TRIGGER refuse_sent BEFORE UPDATE OF status ON response_queue WHEN NEW.status = 'sent' "
      "BEGIN SELECT RAISE(FAIL, 'disk I/O error'); END");
  const SenderTickReport report = pass();
  // The report follows the delivery and not the database, so it counts one sent entry and puts the
  // write error in `errors`.
  EXPECT_EQ(report.sent, 1u);
  EXPECT_EQ(report.failed, 0u);
  EXPECT_EQ(report.errors, std::vector<std::string>{"update_response_queue_status sent failed: disk I/O error"});
  const auto pauses = fake_clock().pauses();
  // Guards the iterator arithmetic on the next line, which steps back three places from the end.
  ASSERT_GE(pauses.size(), outcome_write_tries - 1);
  // The write is tried again after 1, 2 and 4 seconds, doubling each time.
  EXPECT_EQ(std::vector(pauses.end() - 3, pauses.end()), (std::vector<std::chrono::nanoseconds>{1s, 2s, 4s}));
  // Used at three stages: after the pass, after the later pass and settling, and after another
  // process's settling.
  const auto no_failure = [&] {
    EXPECT_EQ(integer("SELECT count(*) FROM response_queue WHERE status = 'failed'"), 0);
    EXPECT_EQ(integer("SELECT count(*) FROM notifications WHERE severity = 'critical'"), 0);
    EXPECT_EQ(integer("SELECT count(*) FROM response_audit WHERE action = 'failed'"), 0);
  };
  EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"sending"});
  no_failure();

  // Later passes of this process neither post it again nor call it failed.
  fake_clock().advance(1h);
  EXPECT_EQ(pass().taken, 0u);
  ASSERT_TRUE(settle_interrupted_sends(db(), 1));
  // The claim is still this process's own, so settling leaves the entry alone.
  EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"sending"});
  no_failure();

  // The next start sees another process's claim.
  run("UPDATE response_queue SET claimed_by = 'earlier-run'");
  ASSERT_TRUE(settle_interrupted_sends(db(), 1));
  EXPECT_EQ(rows("SELECT status FROM response_queue"), std::vector<std::string>{"unconfirmed"});
  no_failure();
  EXPECT_EQ(posts().size(), 1u);
}

// The count starts at 49 of 50, so one of the three due entries goes out and the other two stay
// pending.
TEST_F(AnswerSender, TheDailyCapStopsThePassAndIsNotifiedOncePerDay) {
  build({"R2"});
  // The placeholder schedule 'x' does not last: the next statement makes all entries due at 12:00.
  run("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, created_at) "
      "VALUES ('R3', 3, 4, 'Спасибо!', 'x', 'pending', 'x');"
      "UPDATE response_queue SET scheduled_at = '2026-12-15T12:00:00+00:00';"
      "UPDATE response_settings SET daily_count_today = 49, daily_count_date = '2026-12-15'");
  SenderTickReport report = pass();
  EXPECT_TRUE(report.cap_reached);
  EXPECT_EQ(posts().size(), 1u);
  EXPECT_EQ(rows("SELECT daily_count_today FROM response_settings"), std::vector<std::string>{"50"});
  EXPECT_EQ(integer("SELECT count(*) FROM response_queue WHERE status = 'pending'"), 2);
  // The date in `source_id` ties the notification to one day, and the next pass does not add
  // another for it.
  EXPECT_EQ(rows("SELECT type, severity, source_table, source_id, title, action_url, metadata_json FROM notifications "
                 "WHERE type = 'daily_cap_reached'"),
            std::vector<std::string>{"daily_cap_reached|warning|response_settings|daily_cap:2026-12-15|Дневной лимит "
                                     "автоответов достигнут (50)|/settings#responseTemplates|{\"date\":\"2026-12-15\",\"cap\":50}"});
  fake_clock().advance(1min);
  EXPECT_TRUE(pass().cap_reached);
  EXPECT_EQ(posts().size(), 1u);
  EXPECT_EQ(integer("SELECT count(*) FROM notifications WHERE type = 'daily_cap_reached'"), 1);
}

// Twenty-five due entries against a limit of twenty per pass. The daily cap of 50 is not reached,
// so the split comes from the pass limit alone.
TEST_F(AnswerSender, APassPostsAtMostTwentyAndTheRestNext) {
  run("DELETE FROM response_queue");
  for (int i = 0; i < 25; ++i) {
    // `i % 10` keeps the minutes between 00 and 09, all before the current 12:10.
    run(fmt::format("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, "
                    "created_at) VALUES ('Q{:02}', 2, 1, 'Спасибо!', '2026-12-15T12:{:02}:00+00:00', 'pending', 'x')",
                    i, i % 10));
  }
  EXPECT_EQ(pass().sent, 20u);
  EXPECT_EQ(pass().sent, 5u);
  EXPECT_EQ(posts().size(), 25u);
  EXPECT_EQ(rows("SELECT daily_count_today FROM response_settings"), std::vector<std::string>{"25"});
}

TEST_F(AnswerSender, ANewDayResetsTheCountAndSendingOffWritesNothing) {
  // Yesterday's count equals the cap of 37. Without a reset nothing could be sent; with it the
  // count starts at 0 and ends at 1.
  run("UPDATE response_settings SET daily_count_today = 37, daily_count_date = '2026-12-14', daily_auto_send_cap = 37");
  EXPECT_EQ(pass().sent, 1u);
  EXPECT_EQ(rows("SELECT daily_count_today, daily_count_date FROM response_settings"),
            std::vector<std::string>{"1|2026-12-15"});

  // The old date would call for a reset, and the marker in `updated_at` would reveal any write, so
  // the unchanged row shows that sending off stops the pass first.
  run("UPDATE response_settings SET auto_send_enabled = 0, daily_count_date = '2026-12-01', updated_at = 'u'");
  const auto before = rows("SELECT * FROM response_settings");
  const SenderTickReport report = pass();
  EXPECT_EQ(report.taken, 0u);
  EXPECT_EQ(rows("SELECT * FROM response_settings"), before);
}

// Covers both ways to have no token: a lookup that finds none and a lookup that fails. Neither may
// change a row or reach the marketplace, so the entry is still due once a token appears.
TEST_F(AnswerSender, TheLoopsPassWithoutATokenTouchesNothing) {
  using Lookup = std::expected<std::optional<std::string>, std::string>;
  // Takes whole rows of four tables, so a change in any column is caught.
  const auto stored = [&] {
    return std::vector{rows("SELECT * FROM response_queue"), rows("SELECT * FROM response_settings"),
                       rows("SELECT * FROM response_audit"), rows("SELECT * FROM notifications")};
  };
  const auto before = stored();
  for (const Lookup& missing : {Lookup{std::nullopt}, Lookup{std::unexpected("Ошибка загрузки профиля: x")}}) {
    int lookups = 0;
    run_loop_pass(state(), [&] {
      ++lookups;
      return missing;
    });
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(fake_->requests().empty());
  }
  // The same pass with the token posts the due entry.
  run_loop_pass(state(), [] { return Lookup{"T"}; });
  EXPECT_EQ(posts().size(), 1u);
}

// Catch-up lifts the cap from 50 to 200 while fewer than seven full days have passed since its
// start. No start time also gives 200, but one that cannot be read gives 50. The time with +03:00
// is 12:00 UTC, so it too is exactly seven days old.
TEST(DailyCap, CatchUpRaisesItForSevenDays) {
  const time::UtcInstant now = december_15_noon();
  const struct {
    bool catch_up;
    std::optional<std::string> started;
    std::int32_t cap;
  } cases[] = {
      {false, std::nullopt, 50},
      {true, std::nullopt, 200},
      {true, "2026-12-08T13:00:00+00:00", 200},  // 6 days 23 hours ago
      {true, "2026-12-08T12:00:00Z", 50},        // exactly 7 days ago
      {true, "2026-12-08T15:00:00+03:00", 50},
      {true, "yesterday", 50},
  };
  for (const auto& c : cases) {
    ResponseSettingsRow settings = default_response_settings(1);
    settings.catch_up_mode = c.catch_up;
    settings.catch_up_started_at = c.started;
    EXPECT_EQ(effective_daily_cap(settings, now), c.cap) << c.started.value_or("none");
  }
}

// The id has 31 characters. The title keeps 16 of them, the failure text 24, and the quoted answer
// 100 of its 120. The route and metadata need the full id to find the review, with its quote mark
// percent-encoded in one and backslash-escaped in the other.
TEST(AnswerNotifications, LongIdsAreCutInTextsAndWholeInRouteAndMetadata) {
  ResponseQueueRow entry;
  entry.id = 7;
  entry.review_id = "abcdefghijklmnopqrstuvwxyz\"1234";
  entry.rendered_text = std::string(120, 'x');
  const db::NewNotification sent = build_answer_sent_notification(entry, "now");
  EXPECT_EQ(sent.title, "Ответ на отзыв abcdefghijklmnop… отправлен");
  EXPECT_EQ(sent.action_url, "/monitoring?tab=reputation&review=abcdefghijklmnopqrstuvwxyz%221234");
  EXPECT_EQ(sent.metadata_json, R"({"queue_id":7,"review_id":"abcdefghijklmnopqrstuvwxyz\"1234"})");
  EXPECT_EQ(sent.body, "Auto-send успешно отправил ответ покупателю: «" + std::string(100, 'x') + "…»");
  const db::NewNotification failed = build_answer_failed_notification(entry, "boom", "now");
  EXPECT_EQ(failed.body, "Auto-send упал на review abcdefghijklmnopqrstuvwx…: boom — seller должен ответить вручную "
                         "через Drill-down.");
  EXPECT_EQ(failed.metadata_json, R"({"queue_id":7,"review_id":"abcdefghijklmnopqrstuvwxyz\"1234","error":"boom"})");
}

// Ticks are due at 0, 60, 120, 180 and 240 s from the start. The second pass takes 130 s and ends
// at 190, so the ticks of 120 and 180 both run then, and the next one is back on schedule at 240.
TEST(SenderLoop, RunsAtOnceThenEveryMinuteAndCatchesUpMissedTicks) {
  time::FakeClock clock{december_15_noon()};
  time::ScopedClock in_use{clock};
  const time::MonotonicInstant start = clock.monotonic_now();
  std::vector<std::chrono::seconds> starts;
  run_every_minute(
      [&] {
        starts.push_back(std::chrono::duration_cast<std::chrono::seconds>(clock.monotonic_now() - start));
        // Plays a long pass by moving the clock from inside it, after its own start has been
        // recorded.
        if (starts.size() == 2) clock.advance(130s);
      },
      [&] { return starts.size() < 5; });
  EXPECT_EQ(starts, (std::vector<std::chrono::seconds>{0s, 60s, 190s, 190s, 240s}));
}

}  // namespace
}  // namespace quillon::responses::test
