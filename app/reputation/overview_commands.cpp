/*
 * Answers each command from one or more store reads and puts a database error into words on the
 * way. Three commands hand the store's aggregates straight through, the rating history only limits
 * its day count, and the overview and the backlog build records of their own. A read is checked
 * before its value is used, and nothing is kept between calls.
 */
#include "app/reputation/overview_commands.h"

#include <algorithm>
#include <numeric>

#include "app/db/storage_errors.h"
#include "app/reputation/store/reputation_aggregates.h"
#include "app/reputation/store/reputation_store.h"
#include "core/json/record.h"

namespace quillon::reputation {
namespace {

// The application works for one seller.
constexpr std::int64_t seller_id = 1;

}  // namespace

const json::RecordTable& ReputationOverview::json_table() {
  using namespace json::fields;
  using R = ReputationOverview;
  // Only latest_rating is marked optional, as it alone can be without a value; the numbers start
  // at 0.
  static const json::RecordTable table{"ReputationOverview",
                                       {
                                           field<&R::unanswered_reviews>("unanswered_reviews"),
                                           field<&R::unanswered_questions>("unanswered_questions"),
                                           field<&R::latest_rating>("latest_rating", optional),
                                           field<&R::local_avg_rating>("local_avg_rating"),
                                           field<&R::local_total_reviews>("local_total_reviews"),
                                       }};
  return table;
}

const json::RecordTable& ReviewBacklog::json_table() {
  using namespace json::fields;
  using R = ReviewBacklog;
  static const json::RecordTable table{"ReviewBacklog",
                                       {
                                           field<&R::total_unanswered>("total_unanswered"),
                                           field<&R::by_rating>("by_rating"),
                                       }};
  return table;
}

std::expected<ReviewsSummary, std::string> get_reviews_summary(std::string date_from, std::string date_to,
                                                               app::AppState& state) {
  // The prefix here is the command's own name, while the overview and the backlog name the store
  // call that failed.
  return db::with_error_text(aggregate_wb_reviews_summary(*state.db, seller_id, date_from, date_to),
                             "get_reviews_summary failed: ");
}

std::expected<std::vector<RatingTrendRow>, std::string> get_rating_trend(std::string date_from, std::string date_to,
                                                                         app::AppState& state) {
  return db::with_error_text(aggregate_wb_reviews_trend(*state.db, seller_id, date_from, date_to),
                             "get_rating_trend failed: ");
}

std::expected<std::vector<ReviewAbcRow>, std::string> get_reputation_abc(std::string date_from, std::string date_to,
                                                                         app::AppState& state) {
  return db::with_error_text(aggregate_wb_reviews_abc(*state.db, seller_id, date_from, date_to),
                             "get_reputation_abc failed: ");
}

std::expected<ReputationOverview, std::string> get_reputation_overview(app::AppState& state) {
  // Filled step by step in a local, which an early return drops: the caller gets either the whole
  // record or one error text.
  ReputationOverview overview;
  auto reviews =
      db::with_error_text(count_unanswered_reviews(*state.db, seller_id), "count_unanswered_reviews failed: ");
  if (!reviews) return std::unexpected(std::move(reviews.error()));
  overview.unanswered_reviews = *reviews;
  auto questions =
      db::with_error_text(count_unanswered_questions(*state.db, seller_id), "count_unanswered_questions failed: ");
  if (!questions) return std::unexpected(std::move(questions.error()));
  overview.unanswered_questions = *questions;
  auto history =
      db::with_error_text(list_wb_rating_history(*state.db, seller_id, 1), "list_wb_rating_history failed: ");
  if (!history) return std::unexpected(std::move(history.error()));
  // Rows come newest first, so the front one is the latest. An empty history is no error:
  // latest_rating stays without a value, and front() must not be called on an empty vector.
  if (!history->empty()) overview.latest_rating = std::move(history->front());
  auto average = db::with_error_text(compute_wb_reviews_avg(*state.db, seller_id), "compute_wb_reviews_avg failed: ");
  if (!average) return std::unexpected(std::move(average.error()));
  // The pair holds the average first and the number of reviews second. Rounding is done here, so
  // an average of 4.6667 is answered as 4.67.
  overview.local_avg_rating = round_to_two_decimals(average->first);
  overview.local_total_reviews = average->second;
  return overview;
}

std::expected<ReviewBacklog, std::string> get_review_backlog(app::AppState& state) {
  auto counts =
      db::with_error_text(count_unanswered_by_rating(*state.db, seller_id), "count_unanswered_by_rating failed: ");
  if (!counts) return std::unexpected(std::move(counts.error()));
  // The start value sets the type of the sum; a plain 0 would make accumulate add in int. Counts
  // of 2, 0, 1, 3 and 4 give 10. Total and list come from the same read, so they cannot disagree.
  return ReviewBacklog{.total_unanswered = std::accumulate(counts->begin(), counts->end(), std::int64_t{0}),
                       .by_rating = {counts->begin(), counts->end()}};
}

std::expected<std::vector<WbSellerRatingHistoryRow>, std::string> list_rating_history(std::int64_t days,
                                                                                      app::AppState& state) {
  // A day count of 0 or -5 becomes 1 and 1000 becomes 365 before the store sees it. The template
  // argument is spelled out because the int literals and the 64-bit days would otherwise leave
  // clamp without one common type.
  return db::with_error_text(list_wb_rating_history(*state.db, seller_id, std::clamp<std::int64_t>(days, 1, 365)),
                             "list_rating_history failed: ");
}

}  // namespace quillon::reputation
