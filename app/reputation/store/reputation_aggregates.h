#pragma once
// The aggregate reads behind the reputation screens, the insights and the product health. Those
// with a period take the seller's reviews whose `created_date` lies between `date_from` and
// `date_to`, both included, compared as text; the sales read compares whole days instead. Each takes
// the `Database` lock for its run (the sales read for each of its steps) and gives its result or
// the database error; figures are rounded as reputation_rows.h says.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/db/database.h"
#include "app/reputation/store/reputation_rows.h"
#include "core/sqlite/error.h"

namespace quillon::reputation {

// A period without reviews gives every figure 0. A rating outside 1 to 5 counts in the totals but in
// no slot of `by_rating`, and a review without a rating (is_rated) in no average either; a review
// counts within 24 hours when answered with an answer time no more than one day after its creation
// (a time the database cannot read never counts).
std::expected<ReviewsSummary, sqlite::Error> aggregate_wb_reviews_summary(db::Database& database,
                                                                          std::int64_t seller_id,
                                                                          const std::string& date_from,
                                                                          const std::string& date_to);
// One row per day (the first ten characters of `created_date`) of rated reviews, oldest first.
std::expected<std::vector<RatingTrendRow>, sqlite::Error> aggregate_wb_reviews_trend(db::Database& database,
                                                                                     std::int64_t seller_id,
                                                                                     const std::string& date_from,
                                                                                     const std::string& date_to);
// One row per product, most reviews first, then the lower unrounded average of its rated reviews
// (0 when none is rated).
std::expected<std::vector<ReviewAbcRow>, sqlite::Error> aggregate_wb_reviews_abc(db::Database& database,
                                                                                 std::int64_t seller_id,
                                                                                 const std::string& date_from,
                                                                                 const std::string& date_to);
// The period's reviews, in no particular order.
std::expected<std::vector<InsightReviewRow>, sqlite::Error> get_reviews_for_insights(db::Database& database,
                                                                                     std::int64_t seller_id,
                                                                                     const std::string& date_from,
                                                                                     const std::string& date_to);
// The same reviews handed to `visit` one at a time as they are read, none kept; the first row that
// cannot be read is the answer, after the rows before it were visited.
std::expected<void, sqlite::Error> visit_reviews_for_insights(
    db::Database& database, std::int64_t seller_id, const std::string& date_from, const std::string& date_to,
    const std::function<void(const InsightReviewRow&)>& visit);
// The period's reviews that may weigh in a product's complaints: rated below 4, of an order that is
// not a plain buyout, or with drawbacks written (a superset of those cluster_review_themes counts,
// complaint_themes.h), handed to `visit` as they are read, in no particular order.
std::expected<void, sqlite::Error> visit_complaint_candidates(
    db::Database& database, std::int64_t seller_id, const std::string& date_from, const std::string& date_to,
    const std::function<void(const InsightReviewRow&)>& visit);
// The product and category names of the period's reviews that have either, as `visit(nm_id,
// product_name, subject_name)` takes them, in no particular order: from the index alone.
std::expected<void, sqlite::Error> visit_review_names(
    db::Database& database, std::int64_t seller_id, const std::string& date_from, const std::string& date_to,
    const std::function<void(std::int64_t, const std::optional<std::string>&, const std::optional<std::string>&)>&
        visit);
// One row per product with rated reviews, their average and number, in no particular order.
std::expected<std::vector<NmAvgRatingRow>, sqlite::Error> nm_avg_rating_since(db::Database& database,
                                                                              std::int64_t seller_id,
                                                                              const std::string& date_from,
                                                                              const std::string& date_to);
// From `financial_reports`: the main report's lines of products above 0 whose day (the first ten
// characters of `rr_dt`) lies within the bounds' days. Revenue and sold count the "Продажа" lines,
// returned the "Возврат" lines; a product with lines of the period has a row. By product. Read from
// the sales kept per day (app/db/report_sales_days.h): a year of a large seller's report is
// millions of lines; the owed days of the period are summed from their lines first, a day at a
// time, each under its own hold of the lock.
std::expected<std::vector<SkuSalesRow>, sqlite::Error> get_sku_sales(db::Database& database, std::int64_t seller_id,
                                                                     const std::string& date_from,
                                                                     const std::string& date_to);
// The average rating of all the seller's rated reviews, unrounded (0.0 for none), and the number of
// all their reviews; (0.0, 0) for none.
std::expected<std::pair<double, std::int64_t>, sqlite::Error> compute_wb_reviews_avg(db::Database& database,
                                                                                     std::int64_t seller_id);

}  // namespace quillon::reputation
