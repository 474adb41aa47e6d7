#pragma once
// The figures of the reputation screens, for seller 1, read from the reputation store; they change
// nothing. A storage failure answers the failing step's name, " failed: " and the database error's
// text; the first failing step ends the command.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/reputation/store/reputation_rows.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::reputation {

struct ReputationOverview {
  std::int64_t unanswered_reviews = 0;
  std::int64_t unanswered_questions = 0;
  std::optional<WbSellerRatingHistoryRow> latest_rating;        // the newest of yesterday or today (UTC)
  double local_avg_rating = 0.0;                                // of all reviews, to two decimals
  std::int64_t local_total_reviews = 0;

  static const json::RecordTable& json_table();
};

struct ReviewBacklog {
  std::int64_t total_unanswered = 0;  // the sum of by_rating
  std::vector<std::int64_t> by_rating;  // five: unanswered reviews rated 1 to 5
  static const json::RecordTable& json_table();
};

// The store's aggregates of the reviews created within [date_from, date_to], unchanged.
std::expected<ReviewsSummary, std::string> get_reviews_summary(std::string date_from, std::string date_to,
                                                               app::AppState& state);
std::expected<std::vector<RatingTrendRow>, std::string> get_rating_trend(std::string date_from, std::string date_to,
                                                                         app::AppState& state);
std::expected<std::vector<ReviewAbcRow>, std::string> get_reputation_abc(std::string date_from, std::string date_to,
                                                                         app::AppState& state);

std::expected<ReputationOverview, std::string> get_reputation_overview(app::AppState& state);
std::expected<ReviewBacklog, std::string> get_review_backlog(app::AppState& state);

// `days` below 1 reads 1 (yesterday and today), above 365 reads 365; newest first.
std::expected<std::vector<WbSellerRatingHistoryRow>, std::string> list_rating_history(std::int64_t days,
                                                                                      app::AppState& state);

}  // namespace quillon::reputation
