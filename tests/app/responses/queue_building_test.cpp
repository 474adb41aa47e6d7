// Queue building on the seeded rules: an automatic answer queued with its audit row, pages seen
// twice, suggestions while sending is off, and the warnings of each fallback.

#include "app/responses/queue_building.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/json.h"
#include "tests/app/responses/responses_test_support.h"

namespace quillon::responses::test {
namespace {

// Feeds small pages of fixture reviews to build_response_queue and checks three results together:
// the returned counters, the response_queue rows and the response_audit rows. The audit rows carry
// state from one call to the next, so most tests build the same review again after changing a rule
// or setting through SQL. The order of the steps therefore matters, because a review already
// recorded is passed over the next time. Times are exact since the clock stands at 12:00.
class QueueBuilding : public ResponsesTest {
 protected:
  // The rows keep the order of the ids, and the audit rows checked by ascending id follow that
  // same order.
  reputation::ResponseQueueStats build(std::initializer_list<std::string_view> ids) {
    std::vector<reputation::WbReviewRow> page;
    for (std::string_view id : ids) page.push_back(fixture_review(id));
    return build_response_queue(db(), page, 1);
  }
};

// Template 1 as rendered for R5. Queue and audit must both store this finished text, with the name
// already filled in.
const std::string spoken_thanks = "Спасибо, Анна! Рады, что вам понравилось 💚";

TEST_F(QueueBuilding, AnAutomaticAnswerIsQueuedOnceWithItsAuditRow) {
  send_thanks_automatically();
  EXPECT_EQ(json::write(build({"R5"})).value(),
            R"({"reviews_seen":1,"skipped_already_processed":0,"queued_for_auto_send":1,"suggested":0,)"
            R"("complained":0,"manual":0,"ignored":0,"render_failures":0,"warnings":[]})");
  // The entry is due ten minutes after it was created, 12:00 to 12:10, and waits as pending with
  // no send time.
  EXPECT_EQ(rows("SELECT review_id, rule_id, template_id, rendered_text, scheduled_at, status, sent_at, error, "
                 "created_at FROM response_queue"),
            std::vector<std::string>{"R5|2|1|" + spoken_thanks +
                                     "|2026-12-15T12:10:00+00:00|pending|NULL|NULL|2026-12-15T12:00:00+00:00"});
  EXPECT_EQ(rows("SELECT review_id, rule_id, template_id, action, final_text, actor, created_at FROM response_audit"),
            std::vector<std::string>{"R5|2|1|auto_queued|" + spoken_thanks + "|system|2026-12-15T12:00:00+00:00"});

  // The same page again: R5 still counts as seen, but is skipped, and the audit keeps its single
  // row.
  const reputation::ResponseQueueStats again = build({"R5"});
  EXPECT_EQ(again.reviews_seen, 1u);
  EXPECT_EQ(again.skipped_already_processed, 1u);
  EXPECT_EQ(again.queued_for_auto_send, 0u);
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit"), 1);
}

TEST_F(QueueBuilding, EveryDecisionIsRecordedOnceAndAnsweredReviewsArePassedOver) {
  // Any difference from a default ResponseQueueStats fails here, so an answered review must not
  // even count as seen, just like an empty page.
  reputation::WbReviewRow answered = fixture_review("R2");
  answered.answer_state = "wbRu";
  const std::vector<reputation::WbReviewRow> with_answered{answered};
  EXPECT_EQ(build_response_queue(db(), with_answered, 1), reputation::ResponseQueueStats{});
  EXPECT_EQ(build_response_queue(db(), {}, 1), reputation::ResponseQueueStats{});

  // Rule 4 is the one R4 falls under, so the page below yields one review for each of four
  // outcomes.
  run("UPDATE response_rules SET action = 'ignore' WHERE id = 4");
  const reputation::ResponseQueueStats first = build({"R1", "R5", "R4", "R7"});
  EXPECT_EQ(first.reviews_seen, 4u);
  EXPECT_EQ(first.complained, 1u);
  EXPECT_EQ(first.suggested, 1u);  // sending is off by default
  EXPECT_EQ(first.ignored, 1u);
  EXPECT_EQ(first.manual, 1u);
  // Three rows for four reviews: an ignored review leaves no audit row.
  EXPECT_EQ(rows("SELECT review_id, rule_id, template_id IS NOT NULL, action, actor FROM response_audit ORDER BY id"),
            (std::vector<std::string>{"R1|1|0|complained|system", "R5|2|1|suggested|system", "R7|9|0|manual|system"}));
  EXPECT_EQ(integer("SELECT count(*) FROM response_queue"), 0);

  // R1, R5 and R7 are skipped because of their audit rows. R4 has none, so it is decided afresh
  // and counted as ignored again: 3 + 1 = 4.
  const reputation::ResponseQueueStats second = build({"R1", "R5", "R4", "R7"});
  EXPECT_EQ(second.skipped_already_processed, 3u);
  EXPECT_EQ(second.ignored, 1u);
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit"), 3);

  // A suggestion does not stop the automatic answer once sending is on.
  send_thanks_automatically();
  EXPECT_EQ(build({"R5"}).queued_for_auto_send, 1u);
}

TEST_F(QueueBuilding, FallbacksWarnAndRecordTheReviewAsManual) {
  send_thanks_automatically();
  // Action names are case-sensitive: 'Manual' is not 'manual', so it takes the fallback and leaves
  // a warning.
  run("UPDATE response_rules SET action = 'Manual' WHERE id = 9");
  reputation::ResponseQueueStats stats = build({"R7"});
  EXPECT_EQ(stats.warnings, std::vector<std::string>{"unknown rule action 'Manual' for review R7 — falling back to manual"});
  EXPECT_EQ(stats.manual, 1u);

  // Without a template group there is no text to send, so the review must end as manual instead of
  // being lost.
  run("UPDATE response_rules SET template_group_id = NULL WHERE id = 2");
  stats = build({"R5"});
  EXPECT_EQ(stats.warnings, std::vector<std::string>{"auto_send rule '5★ без текста и фото — короткая благодарность' "
                                                     "has no template group — falling back to manual for review R5"});
  EXPECT_EQ(rows("SELECT action FROM response_audit WHERE review_id = 'R5'"), std::vector<std::string>{"manual"});

  // '{rating}' renders to a single character, below the minimum of 2. The audit is emptied because
  // the manual row R5 has just received would make this build skip it.
  run("UPDATE response_rules SET template_group_id = 1 WHERE id = 2; UPDATE response_templates SET text = '{rating}' "
      "WHERE id = 1; DELETE FROM response_audit");
  stats = build({"R5"});
  // One review raises both counters, so they do not add up to the number of reviews.
  EXPECT_EQ(stats.render_failures, 1u);
  EXPECT_EQ(stats.manual, 1u);
  EXPECT_EQ(stats.warnings, std::vector<std::string>{"render failed for review R5 (template id=1): Rendered text is "
                                                     "too short: 1 chars (minimum 2)"});
  EXPECT_EQ(integer("SELECT count(*) FROM response_queue"), 0);
}

TEST_F(QueueBuilding, UnreadableRulesEndTheCallWithOneWarning) {
  // 3000000000 is above 2147483647, the largest signed 32-bit value. Rule 4 applies to neither R5
  // nor R7, yet one unreadable row fails the whole list.
  run("UPDATE response_rules SET priority = 3000000000 WHERE id = 4");
  const reputation::ResponseQueueStats stats = build({"R5", "R7"});
  ASSERT_EQ(stats.warnings.size(), 1u);
  EXPECT_TRUE(stats.warnings[0].starts_with("list_response_rules failed: ")) << stats.warnings[0];
  // The rules are read before any review is counted, so nothing is seen or recorded.
  EXPECT_EQ(stats.reviews_seen, 0u);
  EXPECT_EQ(integer("SELECT count(*) FROM response_audit"), 0);
}

}  // namespace
}  // namespace quillon::responses::test
