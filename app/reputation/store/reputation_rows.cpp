/*
 * Ties the reputation records to their field names and turns SQLite rows into those records. Each
 * `json_table` describes one record, and the mappers read a row through `read_record` for that
 * type. Averages and revenue are rounded while mapping, so queries can sort by the exact figures
 * and callers receive the rounded ones. The per-product mapper goes through a private column
 * record first, because its response rate is derived and not selected. A failed read is returned
 * as the error, before any rounding or derivation.
 */
#include "app/reputation/store/reputation_rows.h"

#include <cmath>
#include <utility>

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::reputation {

// The table is a function-local static: it is built on the first call, and the returned reference
// stays valid for the rest of the program. Entries marked `optional` may be absent, the others are
// required, so a new column that can be NULL needs the mark and an optional member.
const json::RecordTable& WbReviewRow::json_table() {
  using namespace json::fields;
  using R = WbReviewRow;
  static const json::RecordTable table{"WbReviewRow", {
      field<&R::id>("id"),
      field<&R::nm_id>("nm_id"),
      field<&R::rating>("rating"),
      field<&R::text>("text", optional),
      field<&R::pros>("pros", optional),
      field<&R::cons>("cons", optional),
      field<&R::user_name>("user_name", optional),
      field<&R::created_date>("created_date"),
      field<&R::answer_text>("answer_text", optional),
      field<&R::answer_state>("answer_state", optional),
      field<&R::answer_create_date>("answer_create_date", optional),
      field<&R::photo_links_json>("photo_links_json", optional),
      field<&R::video_link>("video_link", optional),
      field<&R::video_preview>("video_preview", optional),
      field<&R::matching_size>("matching_size", optional),
      field<&R::order_status>("order_status", optional),
      field<&R::was_viewed>("was_viewed"),
      field<&R::bables_json>("bables_json", optional),
      field<&R::product_name>("product_name", optional),
      field<&R::supplier_article>("supplier_article", optional),
      field<&R::brand_name>("brand_name", optional),
      field<&R::size>("size", optional),
      field<&R::subject_id>("subject_id", optional),
      field<&R::subject_name>("subject_name", optional),
      field<&R::color>("color", optional),
      field<&R::last_order_shk_id>("last_order_shk_id", optional),
      field<&R::last_order_created_at>("last_order_created_at", optional),
      field<&R::parent_feedback_id>("parent_feedback_id", optional),
      field<&R::child_feedback_id>("child_feedback_id", optional),
      field<&R::supplier_feedback_valuation>("supplier_feedback_valuation", optional),
      field<&R::supplier_product_valuation>("supplier_product_valuation", optional),
      field<&R::raw_ref_sha>("raw_ref_sha", optional),
      field<&R::seller_id>("seller_id"),
      field<&R::synced_at>("synced_at"),
  }};
  return table;
}

// Identity, product, dates, flags and seller are required; the question's text, its state and its
// answer are not, so a question still waiting for an answer fits the record.
const json::RecordTable& WbQuestionRow::json_table() {
  using namespace json::fields;
  using R = WbQuestionRow;
  static const json::RecordTable table{"WbQuestionRow", {
      field<&R::id>("id"),
      field<&R::nm_id>("nm_id"),
      field<&R::text>("text", optional),
      field<&R::state>("state", optional),
      field<&R::answer_text>("answer_text", optional),
      field<&R::answer_create_date>("answer_create_date", optional),
      field<&R::created_date>("created_date"),
      field<&R::was_viewed>("was_viewed"),
      field<&R::is_warned>("is_warned"),
      field<&R::product_name>("product_name", optional),
      field<&R::supplier_article>("supplier_article", optional),
      field<&R::brand_name>("brand_name", optional),
      field<&R::raw_ref_sha>("raw_ref_sha", optional),
      field<&R::seller_id>("seller_id"),
      field<&R::synced_at>("synced_at"),
  }};
  return table;
}

// Holds two pairs of figures, `valuation` with `feedbacks_count` and `avg_from_db` with
// `count_from_db`. All four are optional, so a day's row can be kept when one pair is missing.
const json::RecordTable& WbSellerRatingHistoryRow::json_table() {
  using namespace json::fields;
  using R = WbSellerRatingHistoryRow;
  static const json::RecordTable table{"WbSellerRatingHistoryRow", {
      field<&R::date>("date"),
      field<&R::seller_id>("seller_id"),
      field<&R::valuation>("valuation", optional),
      field<&R::feedbacks_count>("feedbacks_count", optional),
      field<&R::avg_from_db>("avg_from_db", optional),
      field<&R::count_from_db>("count_from_db", optional),
      field<&R::synced_at>("synced_at"),
  }};
  return table;
}

// No mapper here reads this record from a row: `summarise` fills it from the groups per rating. No
// entry is optional, so a period without reviews still carries all its figures.
const json::RecordTable& ReviewsSummary::json_table() {
  using namespace json::fields;
  using R = ReviewsSummary;
  static const json::RecordTable table{"ReviewsSummary", {
      field<&R::avg_rating>("avg_rating"),
      field<&R::total>("total"),
      field<&R::by_rating>("by_rating"),
      field<&R::answered>("answered"),
      field<&R::unanswered>("unanswered"),
      field<&R::response_rate_pct>("response_rate_pct"),
      field<&R::sla_24h_pct>("sla_24h_pct"),
  }};
  return table;
}

// The shape handed to callers. It has a percentage that the query does not select, which is why
// rows are read as `ReviewAbcColumns` and converted in `map_review_abc_row`.
const json::RecordTable& ReviewAbcRow::json_table() {
  using namespace json::fields;
  using R = ReviewAbcRow;
  static const json::RecordTable table{"ReviewAbcRow", {
      field<&R::nm_id>("nm_id"),
      field<&R::product_name>("product_name", optional),
      field<&R::avg_rating>("avg_rating"),
      field<&R::count_total>("count_total"),
      field<&R::count_unanswered>("count_unanswered"),
      field<&R::response_rate_pct>("response_rate_pct"),
  }};
  return table;
}

// The trend query names its columns day, avg_r and cnt, unlike the fields here, so it is the order
// of the entries that has to agree with the select.
const json::RecordTable& RatingTrendRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RatingTrendRow", {
      field<&RatingTrendRow::date>("date"),
      field<&RatingTrendRow::avg_rating>("avg_rating"),
      field<&RatingTrendRow::count>("count"),
  }};
  return table;
}

// Keep this order equal to `insight_columns` in the aggregate reads, which all the insight and
// complaint queries select.
const json::RecordTable& InsightReviewRow::json_table() {
  using namespace json::fields;
  using R = InsightReviewRow;
  static const json::RecordTable table{"InsightReviewRow", {
      field<&R::rating>("rating"),
      field<&R::nm_id>("nm_id"),
      field<&R::product_name>("product_name", optional),
      field<&R::subject_name>("subject_name", optional),
      field<&R::order_status>("order_status", optional),
      field<&R::matching_size>("matching_size", optional),
      field<&R::bables_json>("bables_json", optional),
      field<&R::text>("text", optional),
      field<&R::cons>("cons", optional),
      field<&R::photo_links_json>("photo_links_json", optional),
  }};
  return table;
}

const json::RecordTable& SkuSalesRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SkuSalesRow", {
      field<&SkuSalesRow::nm_id>("nm_id"),
      field<&SkuSalesRow::revenue>("revenue"),
      field<&SkuSalesRow::qty_sold>("qty_sold"),
      field<&SkuSalesRow::qty_returned>("qty_returned"),
  }};
  return table;
}

// Follows the select of `nm_avg_rating_since`: product, average, number of rated reviews.
const json::RecordTable& NmAvgRatingRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"NmAvgRatingRow", {
      field<&NmAvgRatingRow::nm_id>("nm_id"),
      field<&NmAvgRatingRow::avg_rating>("avg_rating"),
      field<&NmAvgRatingRow::review_count>("review_count"),
  }};
  return table;
}

namespace {

// The five columns of the per-product query, before its figures are rounded and derived.
struct ReviewAbcColumns {
  std::int64_t nm_id = 0;
  std::optional<std::string> product_name;
  // Still unrounded at this point. It is a plain double because the query replaces a missing
  // average with 0.0.
  double avg_rating = 0;
  std::int64_t cnt_total = 0;
  std::int64_t cnt_unanswered = 0;

  // The private record has a table of its own so that `read_record` can read it like the public
  // ones. Its order is that of the select in `aggregate_wb_reviews_abc`.
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    using R = ReviewAbcColumns;
    static const json::RecordTable table{"ReviewAbcColumns", {
        field<&R::nm_id>("nm_id"),
        field<&R::product_name>("product_name", optional),
        field<&R::avg_rating>("avg_rating"),
        field<&R::cnt_total>("cnt_total"),
        field<&R::cnt_unanswered>("cnt_unanswered"),
    }};
    return table;
  }
};

// The record as its columns give it, with `rounded` applied to the average (or revenue) field.
template <class T>
std::expected<T, sqlite::Error> read_rounded(const sqlite::Row& row, double T::*rounded) {
  // The member pointer picks the one field to round, so a single template serves records of
  // different shapes. A failed read skips the rounding and is returned as it is.
  auto record = sqlite::read_record<T>(row);
  if (record) (*record).*rounded = round_to_two_decimals((*record).*rounded);
  return record;
}

}  // namespace

std::expected<WbReviewRow, sqlite::Error> map_wb_review_row(const sqlite::Row& row) {
  return sqlite::read_record<WbReviewRow>(row);
}

std::expected<WbQuestionRow, sqlite::Error> map_wb_question_row(const sqlite::Row& row) {
  return sqlite::read_record<WbQuestionRow>(row);
}

std::expected<WbSellerRatingHistoryRow, sqlite::Error> map_rating_history_row(const sqlite::Row& row) {
  return sqlite::read_record<WbSellerRatingHistoryRow>(row);
}

// Derives the answered share from the unanswered count: 8 reviews with 3 unanswered give 5 / 8 =
// 0.625, or 62.5 percent. The check for a total of 0 keeps the division from giving a value that
// is not a number.
std::expected<ReviewAbcRow, sqlite::Error> map_review_abc_row(const sqlite::Row& row) {
  auto columns = sqlite::read_record<ReviewAbcColumns>(row);
  if (!columns) return std::unexpected(std::move(columns.error()));
  const std::int64_t total = columns->cnt_total;
  const double answered_share =
      total > 0 ? static_cast<double>(total - columns->cnt_unanswered) / static_cast<double>(total) : 0.0;
  // The name is moved out of `columns`, which is not used for it again; `total` was copied earlier
  // for the share.
  return ReviewAbcRow{
      .nm_id = columns->nm_id,
      .product_name = std::move(columns->product_name),
      .avg_rating = round_to_two_decimals(columns->avg_rating),
      .count_total = total,
      .count_unanswered = columns->cnt_unanswered,
      .response_rate_pct = percent_with_one_decimal(answered_share),
  };
}

// Rounds the day's average for display, so 4.6666 becomes 4.67; the review count is left as read.
std::expected<RatingTrendRow, sqlite::Error> map_rating_trend_row(const sqlite::Row& row) {
  return read_rounded(row, &RatingTrendRow::avg_rating);
}

// Shared by the collecting read and both streaming reads, so a change here reaches the insights
// and the complaint candidates alike.
std::expected<InsightReviewRow, sqlite::Error> map_insight_review_row(const sqlite::Row& row) {
  return sqlite::read_record<InsightReviewRow>(row);
}

std::expected<SkuSalesRow, sqlite::Error> map_sku_sales_row(const sqlite::Row& row) {
  return read_rounded(row, &SkuSalesRow::revenue);
}

std::expected<NmAvgRatingRow, sqlite::Error> map_nm_avg_rating_row(const sqlite::Row& row) {
  return read_rounded(row, &NmAvgRatingRow::avg_rating);
}

// `std::round` takes halves away from zero, but the product is a binary fraction: 1.005 * 100
// falls just under 100.5 and gives 1.0, not 1.01.
double round_to_two_decimals(double value) { return std::round(value * 100.0) / 100.0; }

// Expects a share such as 0.625, not a percentage. Multiplying by 1000 and dividing by 10 does the
// scaling to percent and keeps one decimal in a single rounding: 2 / 3 becomes 666.67, then 667,
// then 66.7.
double percent_with_one_decimal(double share) { return std::round(share * 1000.0) / 10.0; }

}  // namespace quillon::reputation
