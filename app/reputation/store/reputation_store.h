#pragma once
// The storage operations of the three reputation tables: the upserts with which the reputation
// synchronisation writes `wb_reviews`, `wb_questions` and `wb_seller_rating_history`, the reads that
// return whole rows, and the unanswered counts. Each takes the `Database` lock for its whole run, a
// whole upsert batch included, and gives its result or the database error unchanged (a stored value
// that does not fit its field fails the whole read: no partial list). Reads take the seller
// explicitly; the answered tests are those of reputation_rows.h. Nothing here deletes a row.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/reputation/store/reputation_rows.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::reputation {

// Upserts by `id`, rows in order; an empty batch answers 0 without taking the lock. A stored
// review keeps its `nm_id`, `user_name`, `created_date` and `was_viewed`, and its `raw_ref_sha`
// when the new one is none; every other column takes the new value, none included. The first
// failing row ends the batch with its error, the rows before it staying written. Returns the
// number of rows of the batch.
std::expected<std::int64_t, sqlite::Error> upsert_wb_reviews(db::Database& database, std::span<const WbReviewRow> rows);
// The same for questions, which keep `nm_id`, `created_date`, `was_viewed`, `is_warned` and a
// reference the new row lacks.
std::expected<std::int64_t, sqlite::Error> upsert_wb_questions(db::Database& database,
                                                               std::span<const WbQuestionRow> rows);
// One row per seller and day: the marketplace's `valuation` and `feedbacks_count` survive a later
// write of that day that has none; the counted figures and `synced_at` are replaced.
std::expected<void, sqlite::Error> upsert_wb_seller_rating_history(db::Database& database,
                                                                   const WbSellerRatingHistoryRow& row);

// The conditions of the review list; each one present narrows it. The dates are compared as text
// with `created_date` (so a bare day as `date_to` leaves that day's reviews out); `search_text`
// is a LIKE pattern between "%" signs over text, pros, cons and user name, folded to lower case in
// ASCII only ("%" and "_" stay wildcards).
struct ReviewConditions {
  std::optional<std::string> date_from;
  std::optional<std::string> date_to;
  std::optional<std::int32_t> rating;
  std::optional<bool> is_answered;
  std::optional<std::int64_t> nm_id;
  std::optional<std::string> search_text;
  // Ratings up to this one: the backlog's "≤3★" as a list (no review without a rating, is_rated).
  std::optional<std::int32_t> rating_max;
  // With photos (true) or without (false): a review has them when its `photo_links_json` is none
  // of NULL, "", "[]" and "null", as the list draws the photo mark.
  std::optional<bool> has_photo;
};

// A review's place in the list's order: newest `created_date` first, then the greater `id`.
struct ReviewListKey {
  std::string created_date;
  std::string id;

  static const json::RecordTable& json_table();
};

// The page of the list: `limit` rows after skipping `offset`, starting after `after` when given
// (the last row of the page before, whose own place need not hold a review any more).
struct ReviewPage {
  std::int64_t limit = 0;
  std::int64_t offset = 0;
  std::optional<ReviewListKey> after;
};

// In the list's order (ReviewListKey).
std::expected<std::vector<WbReviewRow>, sqlite::Error> list_wb_reviews(db::Database& database, std::int64_t seller_id,
                                                                       const ReviewConditions& conditions,
                                                                       const ReviewPage& page);
// How many reviews the conditions keep, over every page.
std::expected<std::int64_t, sqlite::Error> count_wb_reviews(db::Database& database, std::int64_t seller_id,
                                                            const ReviewConditions& conditions);
// None for an id that no review of the seller has.
std::expected<std::optional<WbReviewRow>, sqlite::Error> get_wb_review(db::Database& database, std::string_view id,
                                                                       std::int64_t seller_id);
// The unanswered reviews rated `rating_min` to `rating_max` (both included), newest first.
std::expected<std::vector<WbReviewRow>, sqlite::Error> list_unanswered_reviews_in_rating_range(db::Database& database,
                                                                                               std::int64_t seller_id,
                                                                                               std::int64_t rating_min,
                                                                                               std::int64_t rating_max,
                                                                                               std::int64_t limit);
// All questions, or only the answered or unanswered ones; newest first.
std::expected<std::vector<WbQuestionRow>, sqlite::Error> list_wb_questions(db::Database& database,
                                                                           std::int64_t seller_id,
                                                                           std::optional<bool> is_answered,
                                                                           std::int64_t limit, std::int64_t offset);
// The rows dated from the database's UTC today moved back `days` days on (days 1: yesterday and
// today), newest first.
std::expected<std::vector<WbSellerRatingHistoryRow>, sqlite::Error> list_wb_rating_history(db::Database& database,
                                                                                           std::int64_t seller_id,
                                                                                           std::int64_t days);

// Over all time.
std::expected<std::int64_t, sqlite::Error> count_unanswered_reviews(db::Database& database, std::int64_t seller_id);
std::expected<std::int64_t, sqlite::Error> count_unanswered_questions(db::Database& database, std::int64_t seller_id);
// [0] one star ... [4] five; other ratings are left out.
std::expected<std::array<std::int64_t, 5>, sqlite::Error> count_unanswered_by_rating(db::Database& database,
                                                                                     std::int64_t seller_id);

}  // namespace quillon::reputation
