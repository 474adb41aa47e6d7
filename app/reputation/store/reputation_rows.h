#pragma once
// The records in which reputation rows travel: one row of each of `wb_reviews`, `wb_questions` and
// `wb_seller_rating_history`, fields named and ordered as the columns, and the results of the review
// aggregates. Each JSON form is one object with every field, a none (and a float that is not
// finite) as null; `_json` columns pass through as strings. The row mappers read a result row by
// position with the strict column rules of core/sqlite/row.h and give the first failing column's
// error; averages are rounded once, when mapped, so the queries order on the unrounded values.
//
// Answered and unanswered, the same in every query and in both partial indexes: a review is
// unanswered when `answer_state` is NULL or "none" (so "" is answered), a question when
// `answer_text` is NULL or "".

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

namespace quillon::reputation {

// A review's stars: 1 to 5. A review the marketplace gave no valuation is stored with 0 and has no
// rating: no average counts it, nor does it count as a low rating.
inline bool is_rated(std::int64_t rating) { return rating != 0; }

struct WbReviewRow {
  std::string id;
  std::int64_t nm_id = 0;
  std::int64_t rating = 0;  // 0 without a valuation (is_rated)
  std::optional<std::string> text;
  std::optional<std::string> pros;
  std::optional<std::string> cons;
  std::optional<std::string> user_name;
  std::string created_date;
  std::optional<std::string> answer_text;
  std::optional<std::string> answer_state;
  std::optional<std::string> answer_create_date;
  std::optional<std::string> photo_links_json;
  std::optional<std::string> video_link;
  std::optional<std::string> video_preview;
  std::optional<std::string> matching_size;
  std::optional<std::string> order_status;
  bool was_viewed = false;
  std::optional<std::string> bables_json;
  std::optional<std::string> product_name;
  std::optional<std::string> supplier_article;
  std::optional<std::string> brand_name;
  std::optional<std::string> size;
  std::optional<std::int64_t> subject_id;
  std::optional<std::string> subject_name;
  std::optional<std::string> color;
  std::optional<std::int64_t> last_order_shk_id;
  std::optional<std::string> last_order_created_at;
  std::optional<std::string> parent_feedback_id;
  std::optional<std::string> child_feedback_id;
  std::optional<std::int64_t> supplier_feedback_valuation;
  std::optional<std::int64_t> supplier_product_valuation;
  std::optional<std::string> raw_ref_sha;  // the batch reference of the synchronised list
  std::int64_t seller_id = 1;
  std::string synced_at;

  bool operator==(const WbReviewRow&) const = default;
  static const json::RecordTable& json_table();
};

struct WbQuestionRow {
  std::string id;
  std::int64_t nm_id = 0;
  std::optional<std::string> text;
  std::optional<std::string> state;
  std::optional<std::string> answer_text;
  std::optional<std::string> answer_create_date;
  std::string created_date;
  bool was_viewed = false;
  bool is_warned = false;
  std::optional<std::string> product_name;
  std::optional<std::string> supplier_article;
  std::optional<std::string> brand_name;
  std::optional<std::string> raw_ref_sha;
  std::int64_t seller_id = 1;
  std::string synced_at;

  bool operator==(const WbQuestionRow&) const = default;
  static const json::RecordTable& json_table();
};

// One seller's rating on one day. The marketplace's two figures are none for a token that may not
// ask for them; the screens then fall back to the figures counted from the stored reviews.
struct WbSellerRatingHistoryRow {
  std::string date;  // YYYY-MM-DD
  std::int64_t seller_id = 1;
  std::optional<double> valuation;
  std::optional<std::int64_t> feedbacks_count;
  std::optional<double> avg_from_db;
  std::optional<std::int64_t> count_from_db;
  std::string synced_at;

  bool operator==(const WbSellerRatingHistoryRow&) const = default;
  static const json::RecordTable& json_table();
};

struct ReviewsSummary {
  double avg_rating = 0;
  std::int64_t total = 0;
  std::vector<std::int64_t> by_rating = std::vector<std::int64_t>(5);  // [0] one star ... [4] five
  std::int64_t answered = 0;
  std::int64_t unanswered = 0;
  double response_rate_pct = 0;
  double sla_24h_pct = 0;  // of the answered reviews, those answered within one day

  static const json::RecordTable& json_table();
};

// One product's reviews over a period.
struct ReviewAbcRow {
  std::int64_t nm_id = 0;
  std::optional<std::string> product_name;
  double avg_rating = 0;
  std::int64_t count_total = 0;
  std::int64_t count_unanswered = 0;
  double response_rate_pct = 0;

  static const json::RecordTable& json_table();
};

// One day's reviews.
struct RatingTrendRow {
  std::string date;  // the first ten characters of `created_date`
  double avg_rating = 0;
  std::int64_t count = 0;

  static const json::RecordTable& json_table();
};

// The review columns that insights and product health read; never sent to the interface.
struct InsightReviewRow {
  std::int64_t rating = 0;
  std::int64_t nm_id = 0;
  std::optional<std::string> product_name;
  std::optional<std::string> subject_name;
  std::optional<std::string> order_status;
  std::optional<std::string> matching_size;
  std::optional<std::string> bables_json;
  std::optional<std::string> text;
  std::optional<std::string> cons;
  std::optional<std::string> photo_links_json;

  static const json::RecordTable& json_table();
};

// One product's sales in a period, from the realization report.
struct SkuSalesRow {
  std::int64_t nm_id = 0;
  double revenue = 0;
  std::int64_t qty_sold = 0;
  std::int64_t qty_returned = 0;

  static const json::RecordTable& json_table();
};

struct NmAvgRatingRow {
  std::int64_t nm_id = 0;
  double avg_rating = 0;
  std::int64_t review_count = 0;

  static const json::RecordTable& json_table();
};

// The 34 columns of `wb_reviews` in table order.
std::expected<WbReviewRow, sqlite::Error> map_wb_review_row(const sqlite::Row& row);
// The 15 columns of `wb_questions` in table order.
std::expected<WbQuestionRow, sqlite::Error> map_wb_question_row(const sqlite::Row& row);
// The 7 columns of `wb_seller_rating_history` in table order.
std::expected<WbSellerRatingHistoryRow, sqlite::Error> map_rating_history_row(const sqlite::Row& row);
// nm_id, product name, unrounded average, count, unanswered count.
std::expected<ReviewAbcRow, sqlite::Error> map_review_abc_row(const sqlite::Row& row);
// day, unrounded average, count.
std::expected<RatingTrendRow, sqlite::Error> map_rating_trend_row(const sqlite::Row& row);
std::expected<InsightReviewRow, sqlite::Error> map_insight_review_row(const sqlite::Row& row);
// nm_id, unrounded revenue, sold, returned.
std::expected<SkuSalesRow, sqlite::Error> map_sku_sales_row(const sqlite::Row& row);
// nm_id, unrounded average, count.
std::expected<NmAvgRatingRow, sqlite::Error> map_nm_avg_rating_row(const sqlite::Row& row);

// x * 100 rounded half away from zero, divided by 100: 4.125 gives 4.13.
double round_to_two_decimals(double value);
// A share as a percentage with one decimal, half away from zero: 2/3 gives 66.7.
double percent_with_one_decimal(double share);

}  // namespace quillon::reputation
