#pragma once
// The one change the response engine makes to a stored review: marking it answered once an answer
// was posted, so that the screens and the next queue run see it answered at once.

#include <expected>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"

namespace quillon::responses {

// `answer_text`, `answer_state` "wbRu" and `answer_create_date` of the review with that id, under
// the `Database` lock; a review without a row changes nothing and is no failure.
std::expected<void, sqlite::Error> mark_review_answered(db::Database& database, std::string_view review_id,
                                                        std::string_view answer_text, std::string_view answered_at);

}  // namespace quillon::responses
