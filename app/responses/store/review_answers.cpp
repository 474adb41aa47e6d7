/*
 * Stores a posted answer on its review with one UPDATE of wb_reviews. The result carries no row
 * count, so a caller cannot tell an unknown id from a review that was changed.
 */
#include "app/responses/store/review_answers.h"

#include "app/db/run_statement.h"

namespace quillon::responses {

std::expected<void, sqlite::Error> mark_review_answered(db::Database& database, std::string_view review_id,
                                                        std::string_view answer_text, std::string_view answered_at) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return db::run_statement(connection,
                             "UPDATE wb_reviews SET answer_text = ?2, answer_state = 'wbRu', answer_create_date = ?3 "
                             "WHERE id = ?1",
                             {review_id, answer_text, answered_at});
  });
}

}  // namespace quillon::responses
