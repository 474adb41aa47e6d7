#pragma once
// The review and question queries of the reputation screens, for seller 1; they change nothing.
// A page holds `limit` rows (absent: 50; 0 or below: 1; above 500: 500) after `offset` (absent or
// below 0: 0). A storage failure answers the command's name, " failed: " and the database error's
// text, and no rows.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/reputation/question_filter.h"
#include "app/reputation/review_filter.h"
#include "app/reputation/store/reputation_rows.h"
#include "app/state/app_state.h"

namespace quillon::reputation {

// Newest first.
std::expected<std::vector<WbReviewRow>, std::string> list_reviews(ReviewFilter filter, app::AppState& state);
// The number of reviews the filter's conditions keep, on every page; its page is not read.
std::expected<std::int64_t, std::string> count_reviews(ReviewFilter filter, app::AppState& state);
// None (null) for an id that no review of the seller has.
std::expected<std::optional<WbReviewRow>, std::string> get_review_details(std::string id, app::AppState& state);
// Newest first.
std::expected<std::vector<WbQuestionRow>, std::string> list_questions(QuestionFilter filter, app::AppState& state);

}  // namespace quillon::reputation
