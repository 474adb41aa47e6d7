#pragma once
// The review insights of one period, computed in memory from one read of the period's reviews for
// seller 1: the buyers' tags with good and with bad ratings, the complaint clusters
// (complaint_themes.h), the buyers' size verdicts per product, and a sample of review photos. Reviews
// are taken in the order the read gives them, which decides the quotes, names and photos picked
// first. Bad tag or photo JSON in a review only leaves that review out of the tags or photos.
// Averages are rounded to two decimals and percentages to one, halves away from zero; thresholds
// compare the rounded figures.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/reputation/complaint_themes.h"
#include "app/reputation/store/reputation_rows.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::reputation {

// One buyer tag, as written (trimmed, case kept), with the average rating of its occurrences.
struct TagTheme {
  std::string label;
  std::int64_t count = 0;
  double avg_rating = 0;

  bool operator==(const TagTheme&) const = default;
  static const json::RecordTable& json_table();
};

struct ReviewAttention {
  std::int64_t low_rating_count = 0;         // rated below 4
  std::int64_t rejected_returned_count = 0;  // with a refused or returned order
  std::int64_t cons_count = 0;               // with real drawbacks
  std::vector<ReviewTheme> clusters;

  static const json::RecordTable& json_table();
};

// One product's size verdicts.
struct SizeFitRow {
  std::int64_t nm_id = 0;
  std::string product_name;  // the first non-empty name among its reviews with a verdict
  std::int64_t with_size = 0;
  std::int64_t ok = 0;
  std::int64_t smaller = 0;
  std::int64_t bigger = 0;

  bool operator==(const SizeFitRow&) const = default;
  static const json::RecordTable& json_table();
};

struct SizeFitSummary {
  bool available = false;  // at least 15.0 % of the reviews carry a verdict
  double coverage_pct = 0;
  std::vector<SizeFitRow> skus;  // most verdicts first, then by nm_id

  static const json::RecordTable& json_table();
};

struct ReviewPhotos {
  std::int64_t count = 0;                // reviews with at least one usable photo
  std::vector<std::string> sample_urls;  // the first 12 photos

  static const json::RecordTable& json_table();
};

struct ReputationInsights {
  std::int64_t total_reviews = 0;
  std::vector<TagTheme> themes_positive;  // rounded average 4.0 or more; most frequent first, at most 24
  std::vector<TagTheme> themes_negative;  // the other tags, likewise
  ReviewAttention attention;
  SizeFitSummary size_fit;
  ReviewPhotos photos;

  static const json::RecordTable& json_table();
};

struct TagThemes {
  std::vector<TagTheme> positive;
  std::vector<TagTheme> negative;
};

// Tags counted each time they occur, ordered by count (most first), then label in byte order.
TagThemes group_tag_themes(std::span<const InsightReviewRow> rows);
// Verdicts are "ok", "smaller" and "bigger" in any case, blanks around them allowed.
SizeFitSummary compute_size_fit(std::span<const InsightReviewRow> rows);
// Each photo's "miniSize", or its "fullSize" when it has no "miniSize"; only texts count.
std::vector<std::string> parse_photo_urls(const std::optional<std::string>& photo_links_json);
ReviewPhotos collect_photo_samples(std::span<const InsightReviewRow> rows);

ReputationInsights build_reputation_insights(std::span<const InsightReviewRow> rows);

// The insights of the reviews created within [date_from, date_to] (compared as text); a failed read
// answers "get_reviews_for_insights failed: " and the database error's text.
std::expected<ReputationInsights, std::string> get_reputation_insights(std::string date_from, std::string date_to,
                                                                       app::AppState& state);

}  // namespace quillon::reputation
