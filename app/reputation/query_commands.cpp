/*
 * Answers the review and question queries by passing each one to the store with the fixed seller
 * id and putting the command's name before any error text. The two list commands first bring the
 * requested page within bounds through effective_page, while the count and the single lookup need
 * no page.
 */
#include "app/reputation/query_commands.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/db/storage_errors.h"
#include "app/reputation/store/reputation_store.h"

namespace quillon::reputation {
namespace {

// The application works for one seller.
constexpr std::int64_t seller_id = 1;

struct Page {
  std::int64_t limit;
  std::int64_t offset;
};

// Defaults are filled in before the bounds apply, so an absent limit becomes 50, while an explicit
// 0 becomes 1 and 900 becomes 500.
Page effective_page(std::optional<std::int64_t> limit, std::optional<std::int64_t> offset) {
  return {std::clamp<std::int64_t>(limit.value_or(50), 1, 500), std::max<std::int64_t>(offset.value_or(0), 0)};
}

}  // namespace

std::expected<std::vector<WbReviewRow>, std::string> list_reviews(ReviewFilter filter, app::AppState& state) {
  const Page page = effective_page(filter.limit, filter.offset);
  // Only `after` is moved out of the filter; the conditions in its base part stay intact for the
  // same call.
  return db::with_error_text(
      list_wb_reviews(*state.db, seller_id, filter, {page.limit, page.offset, std::move(filter.after)}),
      "list_reviews failed: ");
}

std::expected<std::int64_t, std::string> count_reviews(ReviewFilter filter, app::AppState& state) {
  return db::with_error_text(count_wb_reviews(*state.db, seller_id, filter), "count_reviews failed: ");
}

std::expected<std::optional<WbReviewRow>, std::string> get_review_details(std::string id, app::AppState& state) {
  return db::with_error_text(get_wb_review(*state.db, id, seller_id), "get_review_details failed: ");
}

std::expected<std::vector<WbQuestionRow>, std::string> list_questions(QuestionFilter filter, app::AppState& state) {
  const Page page = effective_page(filter.limit, filter.offset);
  return db::with_error_text(list_wb_questions(*state.db, seller_id, filter.is_answered, page.limit, page.offset),
                             "list_questions failed: ");
}

}  // namespace quillon::reputation
