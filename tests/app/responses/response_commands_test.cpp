// The preview, queue, audit and bulk commands through the dispatcher.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "app/responses/queue_building.h"
#include "tests/app/responses/responses_test_support.h"

namespace quillon::responses::test {
namespace {

// Runs commands by name with JSON arguments, compares the reply text and then reads the tables to
// see what was or was not written. Starting rows go in through plain SQL, so an entry's id is
// simply its place in the insert order, and the tests rely on that when they name ids. Refusals
// are compared by their message, while commands with nothing to return answer "null". Times in the
// expected rows come from the fake clock, which starts at 12:00 and moves only when a test
// advances it.
class ResponseCommands : public ResponsesTest {
 protected:
  // Pending entries for R5 (due 12:10) and R2 (due 12:05), queued at 12:00 and 12:01.
  void queue_two() {
    // R2 has the higher id but comes first both by due time and by newest creation, so a list in
    // plain id order would be noticed.
    run("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, created_at) "
        "VALUES ('R5', 2, 1, 'a', '2026-12-15T12:10:00+00:00', 'pending', '2026-12-15T12:00:00+00:00'), "
        "('R2', 2, 1, 'b', '2026-12-15T12:05:00+00:00', 'pending', '2026-12-15T12:01:00+00:00')");
  }
};

TEST_F(ResponseCommands, PreviewRendersAgainstAStoredReviewAndWritesNothing) {
  // The text comes from the argument, while the rule is still looked up for the review. The count
  // of 42 is in code points: the heart counts as one and each Cyrillic letter as one, not as its
  // two UTF-8 bytes.
  EXPECT_EQ(ok("preview_template", R"({"template":"Спасибо, {userName}! Рады, что вам понравилось 💚","reviewId":"R5"})"),
            R"({"rendered":"Спасибо, Анна! Рады, что вам понравилось 💚","error":null,"matching_rule":{"rule_id":2,)"
            R"("rule_name":"5★ без текста и фото — короткая благодарность","action":"suggest","template_group_id":1,)"
            R"("is_default_fallback":false},"review_id":"R5","char_count":42})");
  // A template that cannot be rendered is still a successful reply with the error inside it,
  // whereas an unknown review refuses the command.
  const std::string empty = ok("preview_template", R"({"template":"","reviewId":"R5"})");
  EXPECT_NE(empty.find(R"("rendered":null,"error":"Template is empty")"), std::string::npos) << empty;
  EXPECT_NE(empty.find(R"("char_count":null)"), std::string::npos);
  EXPECT_EQ(refused("preview_template", R"({"template":"x","reviewId":"nope"})"), "Review nope not found");
  // With no rules left, the reply names manual as the action and marks it as the default fallback.
  run("DELETE FROM response_rules");
  EXPECT_NE(ok("preview_template", R"({"template":"ok","reviewId":"R1"})")
                .find(R"("matching_rule":{"rule_id":null,"rule_name":null,"action":"manual","template_group_id":null,"is_default_fallback":true})"),
            std::string::npos);
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit"), 0);
}

TEST_F(ResponseCommands, TheQueueListsByStatusOrNewestFirst) {
  queue_two();
  // The prefix [{"id":2, is 9 characters long, so position 9 means that R2 is the first entry of
  // the list.
  EXPECT_EQ(ok("list_response_queue", R"({"status":"pending"})").find(R"("review_id":"R2")"), 9u);
  EXPECT_EQ(ok("list_response_queue").find(R"("review_id":"R2")"), 9u);
  // An unknown status matches nothing and is not an error.
  EXPECT_EQ(ok("list_response_queue", R"({"status":"nope"})"), "[]");
  const std::string listed = ok("list_response_queue", R"({"status":null})");
  EXPECT_TRUE(listed.starts_with(R"([{"id":2,"review_id":"R2","rule_id":2,"template_id":1,"rendered_text":"b",)"
                                 R"("scheduled_at":"2026-12-15T12:05:00+00:00","status":"pending","sent_at":null,)"
                                 R"("error":null,"seller_id":1,"created_at":"2026-12-15T12:01:00+00:00"})"))
      << listed;
}

TEST_F(ResponseCommands, TheQueueIsCountedByStatusAndPagedNewestFirstWithinOne) {
  // Entry i of 12 has the status of i % 3 and is queued at second i, ids in the same order.
  const std::string statuses[] = {"pending", "sent", "failed"};
  for (int i = 0; i < 12; ++i) {
    // Seconds are padded to two digits so that text order equals time order; unpadded, "9" would
    // sort after "10".
    run(fmt::format("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, "
                    "created_at) VALUES ('R{0}', 2, 1, 't', 'x', '{1}', '2026-12-15T12:00:{0:02}+00:00')",
                    i, statuses[i % 3]));
  }
  // An entry of seller 2 that must stay out of the results. If it leaked in, pending would count
  // 5, and its created_at 'x', which sorts after any digit, would put it at the head of the
  // pending page.
  run("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, created_at, "
      "seller_id) VALUES ('S', 2, 1, 't', 'x', 'pending', 'x', 2)");
  // Statuses come in alphabetical order, and one without entries, such as cancelled, is left out
  // instead of being listed with 0.
  EXPECT_EQ(ok("count_response_queue"),
            R"([{"status":"failed","count":4},{"status":"pending","count":4},{"status":"sent","count":4}])");
  // The review ids of a page, in its order.
  const auto review_ids = [&](std::string_view arguments) {
    // The reply is pasted into an SQL string literal, which works because these replies contain no
    // apostrophe.
    return rows(fmt::format("SELECT json_extract(value, '$.review_id') FROM json_each('{}')",
                            ok("list_response_queue_page", arguments)));
  };
  EXPECT_EQ(review_ids(R"({"status":"pending"})"), (std::vector<std::string>{"R9", "R6", "R3", "R0"}));
  // The sent entries are R10, R7, R4, R1; skipping one and taking two gives R7 and R4.
  EXPECT_EQ(review_ids(R"({"status":"sent","offset":1,"limit":2})"), (std::vector<std::string>{"R7", "R4"}));
  // Out-of-range values are adjusted, not refused: offset -4 acts as 0 and limit 0 as 1, which
  // leaves the newest failed entry, R11.
  EXPECT_EQ(review_ids(R"({"status":"failed","offset":-4,"limit":0})"), (std::vector<std::string>{"R11"}));
  EXPECT_EQ(review_ids(R"({"status":"failed","offset":3,"limit":9000})"), (std::vector<std::string>{"R2"}));
  EXPECT_EQ(ok("list_response_queue_page", R"({"status":"cancelled"})"), "[]");
}

TEST_F(ResponseCommands, OnlyAPendingEntryIsExpeditedOrCancelled) {
  queue_two();
  // Ids 3 to 6 cover the four statuses other than pending that must stay untouched; 99 below does
  // not exist.
  run("INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, created_at) "
      "VALUES ('R3', 3, 4, 'c', 'x', 'sent', 'x'), ('R4', 4, 6, 'd', 'x', 'failed', 'x'), "
      "('R6', 5, 9, 'e', 'x', 'cancelled', 'x'), ('R8', 3, 4, 'f', 'x', 'sending', 'x')");
  // Moving the clock makes the new due time, 12:00:30, differ from both the old one, 12:10, and
  // the creation time, 12:00.
  fake_clock().advance(std::chrono::seconds{30});
  EXPECT_EQ(ok("send_queue_entry_now", R"({"id":1})"), "null");
  EXPECT_EQ(rows("SELECT scheduled_at FROM response_queue WHERE id = 1"),
            std::vector<std::string>{"2026-12-15T12:00:30+00:00"});
  for (int id : {3, 4, 5, 6, 99}) {
    EXPECT_EQ(refused("send_queue_entry_now", fmt::format(R"({{"id":{}}})", id)),
              "Queue entry not found or no longer pending — cannot expedite");
  }

  // Unlike expediting, cancelling answers null whether or not it changed anything, so only the
  // table shows the effect. The loop repeats id 1 to cover a second cancel.
  EXPECT_EQ(ok("cancel_response_queue_entry", R"({"id":1})"), "null");
  for (int id : {1, 3, 4, 5, 6, 99}) EXPECT_EQ(ok("cancel_response_queue_entry", fmt::format(R"({{"id":{}}})", id)), "null");
  EXPECT_EQ(rows("SELECT id, status FROM response_queue ORDER BY id"),
            (std::vector<std::string>{"1|cancelled", "2|pending", "3|sent", "4|failed", "5|cancelled", "6|sending"}));
  // One row in all: expediting, the repeated cancel and the cancels that changed nothing record
  // none. Rule and template stay NULL although the entry has both.
  EXPECT_EQ(rows("SELECT review_id, rule_id, template_id, action, final_text, actor, created_at FROM response_audit"),
            std::vector<std::string>{"R5|NULL|NULL|cancelled|NULL|user|2026-12-15T12:00:30+00:00"});
}

TEST_F(ResponseCommands, TheAuditListsAPageNewestFirst) {
  for (int i = 0; i < 205; ++i) {
    // The seconds cycle through 0, 1 and 2, so creation order differs from id order. The newest
    // are those at second 2, and among equals the highest id leads: i = 203 with id 204, not the
    // last row, 205.
    run(fmt::format("INSERT INTO response_audit (review_id, action, actor, created_at) VALUES ('R{}', 'manual', "
                    "'system', '2026-12-15T12:00:{:02}+00:00')",
                    i, i % 3));
  }
  EXPECT_EQ(ok("list_response_audit").find(R"({"id":")"), std::string::npos);
  const std::string page = ok("list_response_audit", R"({"limit":null,"offset":null})");
  EXPECT_TRUE(page.starts_with(R"([{"id":204,"review_id":"R203")")) << page.substr(0, 80);
  // Each audit entry is one flat object, so opening braces count entries. A null limit means a
  // page of 200, and -1 lifts the limit.
  EXPECT_EQ(std::count(page.begin(), page.end(), '{'), 200);
  const std::string all = ok("list_response_audit", R"({"limit":-1})");
  EXPECT_EQ(std::count(all.begin(), all.end(), '{'), 205);
  EXPECT_EQ(ok("list_response_audit", R"({"offset":500})"), "[]");
}

TEST_F(ResponseCommands, BulkAnsweringQueuesTheThankableReviewsOfARange) {
  // The sample text and template ids below are fixed, so the choice among templates must not be
  // random.
  run("UPDATE response_settings SET template_variability_random = 0");
  const std::string rest = R"("auto_send_enabled":false,"dry_run":true,"warnings":[]})";
  // Five eligible reviews split into 4 that would be queued and 1 not thankable. A dry run reports
  // the same count as the real run but writes nothing.
  EXPECT_EQ(ok("preview_bulk_queue", R"({"ratingMin":5,"ratingMax":5})"),
            R"({"eligible":5,"queued":4,"skipped_already_queued":0,"skipped_not_thankable":1,"render_failures":0,)"
            R"("sample_rendered":"покупатель, спасибо за подробный отзыв с фото! Очень приятно видеть наши товары в )"
            R"(реальной жизни.",)" + rest);
  EXPECT_EQ(integer("SELECT count(*) FROM response_queue"), 0);

  // Queueing works although automatic sending is off; the entries simply wait as pending.
  const std::string queued = ok("bulk_queue_answers", R"({"ratingMin":5,"ratingMax":5})");
  EXPECT_NE(queued.find(R"("queued":4,)"), std::string::npos) << queued;
  EXPECT_NE(queued.find(R"("dry_run":false)"), std::string::npos);
  EXPECT_EQ(rows("SELECT review_id, rule_id, template_id, status FROM response_queue ORDER BY review_id"),
            (std::vector<std::string>{"R2|2|1|pending", "R3|3|4|pending", "R5|2|1|pending", "R8|3|4|pending"}));
  // The action is the same as for an automatic answer, and the actor tells that a user started it.
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit WHERE action = 'auto_queued' AND actor = 'user'"), 4);

  // A second run must not queue a review twice, so the four entries move to the skipped count.
  EXPECT_NE(ok("bulk_queue_answers", R"({"ratingMin":5,"ratingMax":5})").find(R"("queued":0,"skipped_already_queued":4)"),
            std::string::npos);
  // A minimum above the maximum is an empty range, not an error: the counts are zero and there is
  // no sample.
  EXPECT_EQ(ok("preview_bulk_queue", R"({"ratingMin":5,"ratingMax":1})"),
            R"({"eligible":0,"queued":0,"skipped_already_queued":0,"skipped_not_thankable":0,"render_failures":0,)"
            R"("sample_rendered":null,)" + rest);
}

}  // namespace
}  // namespace quillon::responses::test
