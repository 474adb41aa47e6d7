/*
 * Answers the aggregate and streaming questions about stored reviews with SQL over `wb_reviews`,
 * plus one read of sales per product. The period reads share a single WHERE fragment with the
 * parameters seller, from and to, bound in that order. Grouping is left to SQLite, while rounding
 * and derived percentages are done in C++, here or in the row mappers. Reads that return a vector
 * collect their rows first; the `visit_` functions hand each row to a callback while the
 * connection is still in use. A database error is passed back to the caller as an unexpected
 * value.
 */
#include "app/reputation/store/reputation_aggregates.h"

#include <string_view>

#include <fmt/format.h>

#include "app/db/report_sales_days.h"
#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::reputation {
namespace {

// Because the bounds are compared as text, a bare day as the upper bound sorts before any time on
// that day: '2024-05-31' is less than '2024-05-31T10:00:00Z', so that review falls outside.
// Statements using this fragment must bind ?1 to ?3 in this order.
constexpr std::string_view period = "seller_id = ?1 AND created_date >= ?2 AND created_date <= ?3";
// A review's stars as a real number for an average, NULL for a review without a rating (is_rated).
constexpr std::string_view rated_value = "CASE WHEN rating <> 0 THEN CAST(rating AS REAL) END";
// The NULL test makes the condition plainly false, not NULL, for a review without a state. The
// per-product query spells out the exact opposite for its unanswered count, so a new state meaning
// "no answer" has to be added in both places.
constexpr std::string_view answered = "answer_state IS NOT NULL AND answer_state <> 'none'";

// The figures of one rating within the period.
struct RatingCounts {
  std::int64_t rating = 0;
  std::int64_t cnt = 0;
  std::int64_t answered_cnt = 0;
  std::int64_t sla24_cnt = 0;

  // The entries stand in the order of the columns selected in `aggregate_wb_reviews_summary`;
  // change the two together.
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"RatingCounts", {
        field<&RatingCounts::rating>("rating"),
        field<&RatingCounts::cnt>("cnt"),
        field<&RatingCounts::answered_cnt>("answered_cnt"),
        field<&RatingCounts::sla24_cnt>("sla24_cnt"),
    }};
    return table;
  }
};

// Folds the per-rating groups into one summary. With three reviews of 5, one of 4 and one unrated,
// the total is 5 and the average is (15 + 4) / 4 = 4.75. If three are answered, two of them within
// a day, the response rate is 60.0 and the 24-hour share is 2 / 3, or 66.7.
ReviewsSummary summarise(const std::vector<RatingCounts>& ratings) {
  ReviewsSummary summary;
  std::int64_t weighted = 0;
  std::int64_t rated = 0;
  std::int64_t within_a_day = 0;
  for (const RatingCounts& counts : ratings) {
    summary.total += counts.cnt;
    summary.answered += counts.answered_cnt;
    within_a_day += counts.sla24_cnt;
    // Placed after the totals on purpose: an unrated review still counts as received and perhaps
    // answered, but must not pull the average towards 0.
    if (!is_rated(counts.rating)) continue;
    weighted += counts.rating * counts.cnt;
    rated += counts.cnt;
    // The slot is the rating less one, so 5 goes to index 4; the range check keeps an unexpected
    // rating from writing outside the array. Assigning is enough because the query gives one group
    // per rating.
    if (counts.rating >= 1 && counts.rating <= 5) summary.by_rating[counts.rating - 1] = counts.cnt;
  }
  // The average divides by the rated reviews only, and the guard leaves the figure at its initial
  // value instead of dividing by zero.
  if (rated > 0) summary.avg_rating = round_to_two_decimals(static_cast<double>(weighted) / static_cast<double>(rated));
  if (summary.total > 0) {
    summary.response_rate_pct =
        percent_with_one_decimal(static_cast<double>(summary.answered) / static_cast<double>(summary.total));
  }
  // Taken as the remainder, so answered and unanswered add up to the total.
  summary.unanswered = summary.total - summary.answered;
  // The 24-hour share is of the answered reviews, not of all of them: one quick answer among ten
  // reviews gives 100 here and a response rate of 10.
  if (summary.answered > 0) {
    summary.sla_24h_pct =
        percent_with_one_decimal(static_cast<double>(within_a_day) / static_cast<double>(summary.answered));
  }
  return summary;
}

// The order matches the entries of `InsightReviewRow::json_table`. Three reads use this list with
// the same mapper, so a column added or moved here needs the same change there.
constexpr std::string_view insight_columns =
    "rating, nm_id, product_name, subject_name, order_status, matching_size, bables_json, text, cons, "
    "photo_links_json";

const std::string& insight_reviews_sql() {
  static const std::string sql = fmt::format("SELECT {} FROM wb_reviews WHERE {}", insight_columns, period);
  return sql;
}

// The mapper decides the row type and with it the returned type. The statement must be built with
// `period`, since these three values are the only ones bound.
template <class Mapper>
auto query_period(db::Database& database, const std::string& sql, std::int64_t seller_id, const std::string& date_from,
                  const std::string& date_to, Mapper mapper) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id, date_from, date_to}, mapper);
  });
}

}  // namespace

std::expected<ReviewsSummary, sqlite::Error> aggregate_wb_reviews_summary(db::Database& database,
                                                                          std::int64_t seller_id,
                                                                          const std::string& date_from,
                                                                          const std::string& date_to) {
  // Built once, on the first call, and then reused. Grouping by rating lets one scan give the
  // counts, the average and both percentages. The difference of two `julianday` values is in days,
  // so 1.0 is exactly 24 hours and an answer at that very moment still counts.
  static const std::string sql = fmt::format(
      "SELECT rating, COUNT(*) AS cnt, SUM(CASE WHEN {0} THEN 1 ELSE 0 END) AS answered_cnt, "
      "SUM(CASE WHEN {0} AND answer_create_date IS NOT NULL "
      "AND (julianday(answer_create_date) - julianday(created_date)) <= 1.0 THEN 1 ELSE 0 END) AS sla24_cnt "
      "FROM wb_reviews WHERE {1} GROUP BY rating",
      answered, period);
  auto ratings = query_period(database, sql, seller_id, date_from, date_to, sqlite::read_record<RatingCounts>);
  if (!ratings) return std::unexpected(std::move(ratings.error()));
  return summarise(*ratings);
}

std::expected<std::vector<RatingTrendRow>, sqlite::Error> aggregate_wb_reviews_trend(db::Database& database,
                                                                                     std::int64_t seller_id,
                                                                                     const std::string& date_from,
                                                                                     const std::string& date_to) {
  // The format arguments are numbered because the average comes before the period in the text.
  // Unrated reviews are removed in WHERE, so a day holding nothing else gives no row, and `cnt` is
  // the number of reviews behind the average.
  static const std::string sql = fmt::format(
      "SELECT substr(created_date, 1, 10) AS day, AVG({1}) AS avg_r, COUNT(*) AS cnt "
      "FROM wb_reviews WHERE {0} AND rating <> 0 GROUP BY day ORDER BY day ASC",
      period, rated_value);
  return query_period(database, sql, seller_id, date_from, date_to, map_rating_trend_row);
}

std::expected<std::vector<ReviewAbcRow>, sqlite::Error> aggregate_wb_reviews_abc(db::Database& database,
                                                                                 std::int64_t seller_id,
                                                                                 const std::string& date_from,
                                                                                 const std::string& date_to) {
  // AVG skips the NULL of unrated reviews, and COALESCE turns the NULL of a product without any
  // rated review into 0.0, so the mapper can read a plain double. Such a product therefore sorts
  // first among those with the same number of reviews. MAX picks one name per product, the
  // greatest as text, and ignores NULL names.
  static const std::string sql = fmt::format(
      "SELECT nm_id, MAX(product_name) AS product_name, COALESCE(AVG({1}), 0.0) AS avg_rating, "
      "COUNT(*) AS cnt_total, SUM(CASE WHEN answer_state IS NULL OR answer_state = 'none' THEN 1 ELSE 0 END) "
      "AS cnt_unanswered FROM wb_reviews WHERE {0} GROUP BY nm_id ORDER BY cnt_total DESC, avg_rating ASC",
      period, rated_value);
  return query_period(database, sql, seller_id, date_from, date_to, map_review_abc_row);
}

std::expected<std::vector<InsightReviewRow>, sqlite::Error> get_reviews_for_insights(db::Database& database,
                                                                                     std::int64_t seller_id,
                                                                                     const std::string& date_from,
                                                                                     const std::string& date_to) {
  return query_period(database, insight_reviews_sql(), seller_id, date_from, date_to, map_insight_review_row);
}

std::expected<void, sqlite::Error> visit_reviews_for_insights(
    db::Database& database, std::int64_t seller_id, const std::string& date_from, const std::string& date_to,
    const std::function<void(const InsightReviewRow&)>& visit) {
  // `visit` runs inside the connection callback, so the database lock is held until the last row
  // has been handled. Work done in the callback should be short.
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.visit_rows(insight_reviews_sql(), {seller_id, date_from, date_to}, map_insight_review_row, visit);
  });
}

std::expected<void, sqlite::Error> visit_complaint_candidates(
    db::Database& database, std::int64_t seller_id, const std::string& date_from, const std::string& date_to,
    const std::function<void(const InsightReviewRow&)>& visit) {
  // Any one of three signs is enough. A review of 5 with order status 'buyout' and no drawbacks is
  // left out; with drawbacks written it is taken. An unrated review is not taken as a low one,
  // since 0 is excluded before the comparison with 4.
  static const std::string sql = fmt::format(
      "SELECT {} FROM wb_reviews WHERE {} AND ((rating <> 0 AND rating < 4) OR (order_status IS NOT NULL AND "
      "order_status NOT IN ('', 'buyout', 'notSpecified')) OR (cons IS NOT NULL AND cons <> ''))",
      insight_columns, period);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.visit_rows(sql, {seller_id, date_from, date_to}, map_insight_review_row, visit);
  });
}

std::expected<void, sqlite::Error> visit_review_names(
    db::Database& database, std::int64_t seller_id, const std::string& date_from, const std::string& date_to,
    const std::function<void(std::int64_t, const std::optional<std::string>&, const std::optional<std::string>&)>&
        visit) {
  struct Names {
    std::int64_t nm_id = 0;
    std::optional<std::string> product_name;
    std::optional<std::string> subject_name;
  };
  // A comparison with NULL is not true, so this condition drops NULL names as well as empty ones.
  // One name is enough, which means the other may reach `visit` as an empty optional or an empty
  // string.
  static const std::string sql = fmt::format(
      "SELECT nm_id, product_name, subject_name FROM wb_reviews WHERE {} AND (product_name <> '' OR subject_name <> '')",
      period);
  // Reads by column position, in the order of the select above; the first column that fails ends
  // the row with its error.
  const auto read = [](const sqlite::Row& row) -> std::expected<Names, sqlite::Error> {
    auto nm_id = row.get<std::int64_t>(0);
    if (!nm_id) return std::unexpected(std::move(nm_id.error()));
    auto product = row.get<std::optional<std::string>>(1);
    if (!product) return std::unexpected(std::move(product.error()));
    auto subject = row.get<std::optional<std::string>>(2);
    if (!subject) return std::unexpected(std::move(subject.error()));
    return Names{*nm_id, std::move(*product), std::move(*subject)};
  };
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.visit_rows(sql, {seller_id, date_from, date_to}, read,
                                 [&](const Names& names) { visit(names.nm_id, names.product_name, names.subject_name); });
  });
}

std::expected<std::vector<NmAvgRatingRow>, sqlite::Error> nm_avg_rating_since(db::Database& database,
                                                                              std::int64_t seller_id,
                                                                              const std::string& date_from,
                                                                              const std::string& date_to) {
  // With unrated reviews filtered out, each group has at least one rated review, so its average is
  // never NULL and needs no COALESCE.
  static const std::string sql = fmt::format(
      "SELECT nm_id, AVG({1}) AS avg_r, COUNT(*) AS cnt FROM wb_reviews WHERE {0} AND rating <> 0 "
      "GROUP BY nm_id",
      period, rated_value);
  return query_period(database, sql, seller_id, date_from, date_to, map_nm_avg_rating_row);
}

std::expected<std::vector<SkuSalesRow>, sqlite::Error> get_sku_sales(db::Database& database, std::int64_t seller_id,
                                                                     const std::string& date_from,
                                                                     const std::string& date_to) {
  // Cuts both bounds to their first ten characters, so '2024-05-31T23:59:59' becomes '2024-05-31'.
  // A shorter bound is taken whole. The views point into the caller's strings, which live through
  // the call.
  auto kept = db::report_sales_between(database, seller_id, std::string_view(date_from).substr(0, 10),
                                       std::string_view(date_to).substr(0, 10));
  if (!kept) return std::unexpected(std::move(kept.error()));
  std::vector<SkuSalesRow> rows;
  rows.reserve(kept->size());
  for (const db::ReportSalesRow& sales : *kept) {
    // Only revenue is rounded, and only after the rows have been summed, so rounding errors do not
    // add up across days.
    rows.push_back({.nm_id = sales.nm_id,
                    .revenue = round_to_two_decimals(sales.revenue),
                    .qty_sold = sales.qty_sold,
                    .qty_returned = sales.qty_returned});
  }
  return rows;
}

std::expected<std::pair<double, std::int64_t>, sqlite::Error> compute_wb_reviews_avg(db::Database& database,
                                                                                     std::int64_t seller_id) {
  using Average = std::pair<double, std::int64_t>;
  const auto read_average = [](const sqlite::Row& row) -> std::expected<Average, sqlite::Error> {
    auto average = row.get<double>(0);
    if (!average) return std::unexpected(std::move(average.error()));
    auto count = row.get<std::int64_t>(1);
    if (!count) return std::unexpected(std::move(count.error()));
    return std::pair{*average, *count};
  };
  return database.with_connection([&](sqlite::Connection& connection) {
    // Without GROUP BY the statement gives exactly one row even for a seller with no reviews,
    // which is what `query_one` needs. The two columns count differently: ratings 5, 4 and unrated
    // give (4.5, 3).
    static const std::string sql =
        fmt::format("SELECT COALESCE(AVG({}), 0.0), COUNT(*) FROM wb_reviews WHERE seller_id = ?1", rated_value);
    return connection.query_one(sql, {seller_id}, read_average);
  });
}

}  // namespace quillon::reputation
