#pragma once
// The pure mappings from the feedbacks API's records to the rows of `wb_reviews` and `wb_questions`.
// Empty texts that mean "nothing" become NULL (a review's text, pros, cons, user name, size verdict
// and order status; a question's text and state), as do the review's zero ids and valuations and
// its empty photo and tag lists; product texts are copied as they are. The sync time, the batch
// reference and the seller are the caller's, the same for every row of a batch. Neither can fail.
// The date-times are stored in their one spelling (time::stored_rfc3339_spelling).
//
// A record without its id or its creation time has no row: `missing_key` names what it lacks
// (texts.h, "отзывов без id"), for the store step to leave it out and count it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/reputation/store/reputation_rows.h"
#include "market/records/feedbacks/feedback.h"
#include "market/records/feedbacks/question.h"

namespace quillon::reputation {

std::optional<std::string_view> missing_key(const market::WBFeedback& feedback);
std::optional<std::string_view> missing_key(const market::WBQuestion& question);

// An answer gives the answer columns (its empty text as NULL, its state even when empty); without
// one, `answer_state` is the review's own state unless empty. `video_link` is the video's `uri`, or
// its "link" when it has no `uri`: the marketplace's published answers carry the address there.
WbReviewRow map_feedback_to_review(const market::WBFeedback& feedback, const std::string& synced_at,
                                   std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

// Unlike a review's, an answer with an empty text gives `answer_text` "" (which still counts as
// unanswered).
WbQuestionRow map_question_row(const market::WBQuestion& question, const std::string& synced_at,
                               std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

}  // namespace quillon::reputation
