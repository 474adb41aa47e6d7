/*
 * Builds the SQL of the reputation tables, runs it under the database lock and maps the result
 * rows into records. Writes go through upsert statements put together at program start. The review
 * list and its count share one builder, which adds a numbered placeholder for each bound value, so
 * both apply the same conditions. The fixed reads build their text once and use the same column
 * lists and answered tests as the rest. Mappers read by position, so the order of a column list
 * must match the record's fields, the placeholders and the mapper alike.
 */
#include "app/reputation/store/reputation_store.h"

#include <utility>

#include <fmt/format.h>

#include "app/db/run_statement.h"
#include "core/json/codec_of.h"
#include "core/json/record.h"
#include "core/json/record_table.h"
#include "core/sqlite/param.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/transaction.h"

namespace quillon::reputation {
namespace {

// Serves both as the INSERT target and as the SELECT list, so moving a name here shifts what is
// written and what `map_wb_review_row` reads. It is constexpr and therefore ready before the
// upsert strings below are formatted during static initialisation.
constexpr std::string_view review_columns =
    "id, nm_id, rating, text, pros, cons, user_name, created_date, answer_text, answer_state, answer_create_date, "
    "photo_links_json, video_link, video_preview, matching_size, order_status, was_viewed, bables_json, "
    "product_name, supplier_article, brand_name, size, subject_id, subject_name, color, last_order_shk_id, "
    "last_order_created_at, parent_feedback_id, child_feedback_id, supplier_feedback_valuation, "
    "supplier_product_valuation, raw_ref_sha, seller_id, synced_at";

constexpr std::string_view question_columns =
    "id, nm_id, text, state, answer_text, answer_create_date, created_date, was_viewed, is_warned, product_name, "
    "supplier_article, brand_name, raw_ref_sha, seller_id, synced_at";

constexpr std::string_view rating_history_columns =
    "date, seller_id, valuation, feedbacks_count, avg_from_db, count_from_db, synced_at";

// The parentheses hold the OR together when the text is appended after AND; without them another
// seller's rows could pass. SQLite uses a partial index only when it can derive the index's
// condition from the query's, so a rewording, even an equivalent one, may cost the index.
constexpr std::string_view review_unanswered = "(answer_state IS NULL OR answer_state = 'none')";
// Needs no parentheses as it joins its tests by AND only. It is the exact complement of the
// unanswered test, so a review falls under one of the two.
constexpr std::string_view review_answered = "answer_state IS NOT NULL AND answer_state <> 'none'";
constexpr std::string_view question_unanswered = "(answer_text IS NULL OR answer_text = '')";
constexpr std::string_view question_answered = "answer_text IS NOT NULL AND answer_text <> ''";

// Placeholder ?n takes the n-th column of the list. A new column needs a name there, a placeholder
// here and an entry under SET; without that entry only the first insert ever fills it. The
// conflict is on `id` alone and `seller_id` is replaced, so a stored review of seller 1 that
// arrives again with seller 2 moves to seller 2. The string is filled at program start, so static
// initialisers of other source files must not rely on it.
const std::string upsert_review_sql = fmt::format(
    "INSERT INTO wb_reviews ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
    "?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34) "
    "ON CONFLICT(id) DO UPDATE SET rating = excluded.rating, text = excluded.text, pros = excluded.pros, "
    "cons = excluded.cons, answer_text = excluded.answer_text, answer_state = excluded.answer_state, "
    "answer_create_date = excluded.answer_create_date, photo_links_json = excluded.photo_links_json, "
    "video_link = excluded.video_link, video_preview = excluded.video_preview, "
    "matching_size = excluded.matching_size, order_status = excluded.order_status, "
    "bables_json = excluded.bables_json, product_name = excluded.product_name, "
    "supplier_article = excluded.supplier_article, brand_name = excluded.brand_name, size = excluded.size, "
    "subject_id = excluded.subject_id, subject_name = excluded.subject_name, color = excluded.color, "
    "last_order_shk_id = excluded.last_order_shk_id, last_order_created_at = excluded.last_order_created_at, "
    "parent_feedback_id = excluded.parent_feedback_id, child_feedback_id = excluded.child_feedback_id, "
    "supplier_feedback_valuation = excluded.supplier_feedback_valuation, "
    "supplier_product_valuation = excluded.supplier_product_valuation, "
    "raw_ref_sha = COALESCE(excluded.raw_ref_sha, wb_reviews.raw_ref_sha), seller_id = excluded.seller_id, "
    "synced_at = excluded.synced_at",
    review_columns);

const std::string upsert_question_sql = fmt::format(
    "INSERT INTO wb_questions ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) "
    "ON CONFLICT(id) DO UPDATE SET text = excluded.text, state = excluded.state, "
    "answer_text = excluded.answer_text, answer_create_date = excluded.answer_create_date, "
    "product_name = excluded.product_name, supplier_article = excluded.supplier_article, "
    "brand_name = excluded.brand_name, raw_ref_sha = COALESCE(excluded.raw_ref_sha, wb_questions.raw_ref_sha), "
    "seller_id = excluded.seller_id, synced_at = excluded.synced_at",
    question_columns);

// The key is day and seller together. If a first write of the day has valuation 4.7 and a second
// has none, COALESCE keeps 4.7, while the second write's `avg_from_db` replaces the first's even
// when it is none.
const std::string upsert_rating_history_sql = fmt::format(
    "INSERT INTO wb_seller_rating_history ({}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
    "ON CONFLICT(date, seller_id) DO UPDATE SET "
    "valuation = COALESCE(excluded.valuation, wb_seller_rating_history.valuation), "
    "feedbacks_count = COALESCE(excluded.feedbacks_count, wb_seller_rating_history.feedbacks_count), "
    "avg_from_db = excluded.avg_from_db, count_from_db = excluded.count_from_db, synced_at = excluded.synced_at",
    rating_history_columns);

// One transaction for the batch, for speed: nothing else reaches the connection while the lock is
// held, so committing the rows before a failing one shows the same as writing them one by one.
template <class Row>
std::expected<std::int64_t, sqlite::Error> upsert_rows(db::Database& database, std::string_view sql,
                                                       std::span<const Row> rows) {
  if (rows.empty()) return 0;
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    // A deferred transaction takes SQLite's write lock at the first INSERT, not here.
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto written = db::run_for_each(connection, sql, rows, sqlite::record_params<Row>);
    // Commits before looking at `written`: returning first on a failed row would leave the rows
    // before it uncommitted. With three rows of which the second fails, the first is committed,
    // the third is not tried and the caller gets the second row's error.
    auto committed = transaction->commit();
    // The row's error goes before a commit error, since it is the earlier cause.
    if (!written) return std::unexpected(written.error());
    if (!committed) return std::unexpected(committed.error());
    // Counts the rows handed in, not the rows changed: a batch holding the same id twice answers
    // 2, though one stored row results, with the later values.
    return static_cast<std::int64_t>(rows.size());
  });
}

// Compares the stored text exactly and does not parse the JSON. The explicit NULL test keeps this
// the plain opposite of the next condition, as NOT IN gives NULL rather than true or false for a
// NULL column.
constexpr std::string_view review_with_photos =
    "photo_links_json IS NOT NULL AND photo_links_json NOT IN ('', '[]', 'null')";
constexpr std::string_view review_without_photos = "(photo_links_json IS NULL OR photo_links_json IN ('', '[]', 'null'))";

// A statement over the reviews: fixed pieces and numbered placeholders only; the values are bound,
// in the order of the placeholders.
struct ReviewStatement {
  std::string sql;
  // The value at index i belongs to placeholder ?i+1, so values may only be appended, never
  // removed or reordered.
  std::vector<sqlite::Param> params;

  // Returns the number of the placeholder for the value just added. The list starts with the
  // seller as ?1, so the first condition bound gets 2 and is written as ?2.
  std::size_t bind(sqlite::Param value) {
    params.push_back(value);
    return params.size();
  }
};

// `select` over the seller's reviews that the conditions keep; `search_pattern` outlives the
// statement, which binds it by reference.
ReviewStatement review_statement(std::string_view select, std::int64_t seller_id, const ReviewConditions& conditions,
                                 const std::string& search_pattern) {
  // The seller takes ?1 here, and the WHERE it opens lets each condition below begin with AND,
  // whichever of them are present.
  ReviewStatement statement{fmt::format("SELECT {} FROM wb_reviews WHERE seller_id = ?1", select), {seller_id}};
  if (conditions.date_from) {
    statement.sql += fmt::format(" AND created_date >= ?{}", statement.bind(*conditions.date_from));
  }
  if (conditions.date_to) statement.sql += fmt::format(" AND created_date <= ?{}", statement.bind(*conditions.date_to));
  // A rating of 0 asked for here lists the reviews without a valuation.
  if (conditions.rating) statement.sql += fmt::format(" AND rating = ?{}", statement.bind(*conditions.rating));
  // Unrated reviews are stored as 0 and would pass a maximum of 3 without the extra test; with it
  // the list holds ratings 1, 2 and 3.
  if (conditions.rating_max) {
    statement.sql += fmt::format(" AND rating <> 0 AND rating <= ?{}", statement.bind(*conditions.rating_max));
  }
  // Adds fixed text without a value, so the numbering of later placeholders is not affected. An
  // absent option adds nothing and keeps both kinds.
  if (conditions.is_answered) {
    statement.sql += fmt::format(" AND {}", *conditions.is_answered ? review_answered : review_unanswered);
  }
  if (conditions.nm_id) statement.sql += fmt::format(" AND nm_id = ?{}", statement.bind(*conditions.nm_id));
  if (conditions.has_photo) {
    statement.sql += fmt::format(" AND {}", *conditions.has_photo ? review_with_photos : review_without_photos);
  }
  // The pattern is bound once and its number used four times. An empty search text gives "%%",
  // which matches the empty string too, so IFNULL lets a review with none of the four fields
  // through and the condition then drops nothing.
  if (conditions.search_text) {
    statement.sql += fmt::format(
        " AND (LOWER(IFNULL(text,'')) LIKE LOWER(?{0}) OR LOWER(IFNULL(pros,'')) LIKE LOWER(?{0}) "
        "OR LOWER(IFNULL(cons,'')) LIKE LOWER(?{0}) OR LOWER(IFNULL(user_name,'')) LIKE LOWER(?{0}))",
        statement.bind(search_pattern));
  }
  return statement;
}

// The page of the list, in its order. The bound on `created_date` alone is what an index range
// takes; the id decides among the reviews of the key's own moment.
void page_of_list(ReviewStatement& statement, const ReviewPage& page) {
  // With the key at moment T and id "m", the page goes on with reviews of moment T whose id sorts
  // before "m", then with those of earlier moments. The key's own review is left out, as its id is
  // not less than itself.
  if (page.after) {
    // Bound in a step of its own because C++ leaves the order in which call arguments are
    // evaluated open; this way the moment always takes the lower number.
    const std::size_t moment = statement.bind(page.after->created_date);
    statement.sql += fmt::format(" AND created_date <= ?{0} AND (created_date < ?{0} OR id < ?{1})", moment,
                                 statement.bind(page.after->id));
  }
  // ORDER BY and LIMIT end the statement, so conditions have to be added before this point. The id
  // makes the order total, which the key comparison above depends on. A limit of 0, the default,
  // gives no rows, and SQLite reads a negative one as no limit.
  const std::size_t limit = statement.bind(page.limit);
  statement.sql += fmt::format(" ORDER BY created_date DESC, id DESC LIMIT ?{} OFFSET ?{}", limit,
                               statement.bind(page.offset));
}

// Without a search text the result is never bound, since `review_statement` tests the same option.
std::string search_pattern_of(const ReviewConditions& conditions) {
  return conditions.search_text ? "%" + *conditions.search_text + "%" : std::string();
}

// Runs a count whose only placeholder is the seller. COUNT without GROUP BY yields one row even
// when nothing matches, so `query_one` has a row to read and the answer is 0.
std::expected<std::int64_t, sqlite::Error> count(db::Database& database, const std::string& sql,
                                                 std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_one(sql, {seller_id}, sqlite::first_column<std::int64_t>);
  });
}

}  // namespace

std::expected<std::int64_t, sqlite::Error> upsert_wb_reviews(db::Database& database,
                                                             std::span<const WbReviewRow> rows) {
  return upsert_rows(database, upsert_review_sql, rows);
}

std::expected<std::int64_t, sqlite::Error> upsert_wb_questions(db::Database& database,
                                                               std::span<const WbQuestionRow> rows) {
  return upsert_rows(database, upsert_question_sql, rows);
}

std::expected<void, sqlite::Error> upsert_wb_seller_rating_history(db::Database& database,
                                                                   const WbSellerRatingHistoryRow& row) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // Kept in a named variable because the span passed on only points at the values, which must
    // live until the statement has run.
    const auto params = sqlite::record_params(row);
    return db::run_statement(connection, upsert_rating_history_sql, std::span<const sqlite::Param>(params));
  });
}

const json::RecordTable& ReviewListKey::json_table() {
  using namespace json::fields;
  // Built on the first call, which C++ makes safe across threads, and shared afterwards. The names
  // are the JSON keys, so changing one makes keys written earlier unreadable under the new name.
  static const json::RecordTable table{"ReviewListKey", {
      field<&ReviewListKey::created_date>("created_date"),
      field<&ReviewListKey::id>("id"),
  }};
  return table;
}

std::expected<std::vector<WbReviewRow>, sqlite::Error> list_wb_reviews(db::Database& database, std::int64_t seller_id,
                                                                       const ReviewConditions& conditions,
                                                                       const ReviewPage& page) {
  // Has to stay a local that lives to the end of the function: the statement refers to it until
  // the query has run, and a temporary would be gone by then.
  const std::string search_pattern = search_pattern_of(conditions);
  ReviewStatement statement = review_statement(review_columns, seller_id, conditions, search_pattern);
  // Comes after the conditions, both for the SQL text and for the placeholder numbers.
  page_of_list(statement, page);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(statement.sql, std::span<const sqlite::Param>(statement.params), map_wb_review_row);
  });
}

// Uses the builder of the list but no page, so neither limit, offset nor key reduces the total.
// The lock is taken separately from the list's, so a write between the two calls can make them
// differ.
std::expected<std::int64_t, sqlite::Error> count_wb_reviews(db::Database& database, std::int64_t seller_id,
                                                            const ReviewConditions& conditions) {
  const std::string search_pattern = search_pattern_of(conditions);
  const ReviewStatement statement = review_statement("COUNT(*)", seller_id, conditions, search_pattern);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_one(statement.sql, std::span<const sqlite::Param>(statement.params),
                                sqlite::first_column<std::int64_t>);
  });
}

std::expected<std::optional<WbReviewRow>, sqlite::Error> get_wb_review(db::Database& database, std::string_view id,
                                                                       std::int64_t seller_id) {
  static const std::string sql =
      fmt::format("SELECT {} FROM wb_reviews WHERE id = ?1 AND seller_id = ?2", review_columns);
  // Reads a list instead of one row because a missing review is an ordinary answer here, not an
  // error. The upsert's conflict on `id` relies on ids being unique, so at most one row comes
  // back.
  auto rows = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {id, seller_id}, map_wb_review_row);
  });
  if (!rows) return std::unexpected(std::move(rows.error()));
  if (rows->empty()) return std::nullopt;
  return std::move(rows->front());
}

std::expected<std::vector<WbReviewRow>, sqlite::Error> list_unanswered_reviews_in_rating_range(db::Database& database,
                                                                                               std::int64_t seller_id,
                                                                                               std::int64_t rating_min,
                                                                                               std::int64_t rating_max,
                                                                                               std::int64_t limit) {
  // A `rating_min` of 0 lets unrated reviews in, as there is no separate test for them here; a
  // caller who wants rated ones only starts at 1.
  static const std::string sql = fmt::format(
      "SELECT {} FROM wb_reviews WHERE seller_id = ?1 AND {} AND rating >= ?2 AND rating <= ?3 "
      "ORDER BY created_date DESC LIMIT ?4",
      review_columns, review_unanswered);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id, rating_min, rating_max, limit}, map_wb_review_row);
  });
}

std::expected<std::vector<WbQuestionRow>, sqlite::Error> list_wb_questions(db::Database& database,
                                                                           std::int64_t seller_id,
                                                                           std::optional<bool> is_answered,
                                                                           std::int64_t limit, std::int64_t offset) {
  // The inserted condition has no placeholder, so ?2 and ?3 stay limit and offset in all three
  // cases. The text varies by call, which is why it is not a static string as in the reads with a
  // fixed condition.
  const std::string condition =
      is_answered ? fmt::format(" AND {}", *is_answered ? question_answered : question_unanswered) : std::string();
  const std::string sql = fmt::format(
      "SELECT {} FROM wb_questions WHERE seller_id = ?1{} ORDER BY created_date DESC LIMIT ?2 OFFSET ?3",
      question_columns, condition);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id, limit, offset}, map_wb_question_row);
  });
}

std::expected<std::vector<WbSellerRatingHistoryRow>, sqlite::Error> list_wb_rating_history(db::Database& database,
                                                                                           std::int64_t seller_id,
                                                                                           std::int64_t days) {
  static const std::string sql = fmt::format(
      "SELECT {} FROM wb_seller_rating_history WHERE seller_id = ?1 AND date >= date('now', ?2) ORDER BY date DESC",
      rating_history_columns);
  // For 7 this gives "-7 days", and for 0 "-0 days", which starts at today. `days` must not be
  // negative: -3 would give "--3 days", which SQLite does not accept as a modifier, so date()
  // returns NULL and no row passes the comparison.
  const std::string modifier = fmt::format("-{} days", days);
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, {seller_id, modifier}, map_rating_history_row);
  });
}

std::expected<std::int64_t, sqlite::Error> count_unanswered_reviews(db::Database& database, std::int64_t seller_id) {
  // Includes unrated reviews, so it can exceed the sum of `count_unanswered_by_rating`: with ten
  // unanswered reviews, two of them stored with 0 and the rest rated 1 to 5, this gives 10 and the
  // five slots add up to 8.
  static const std::string sql =
      fmt::format("SELECT COUNT(*) FROM wb_reviews WHERE seller_id = ?1 AND {}", review_unanswered);
  return count(database, sql, seller_id);
}

std::expected<std::int64_t, sqlite::Error> count_unanswered_questions(db::Database& database, std::int64_t seller_id) {
  static const std::string sql =
      fmt::format("SELECT COUNT(*) FROM wb_questions WHERE seller_id = ?1 AND {}", question_unanswered);
  return count(database, sql, seller_id);
}

std::expected<std::array<std::int64_t, 5>, sqlite::Error> count_unanswered_by_rating(db::Database& database,
                                                                                     std::int64_t seller_id) {
  // CASE without ELSE gives NULL for other ratings, and COUNT skips NULL, so a single pass fills
  // five counters. Grouping by rating would instead return no row for a rating that has no
  // reviews.
  static const std::string sql = fmt::format(
      "SELECT COUNT(CASE WHEN rating = 1 THEN 1 END), COUNT(CASE WHEN rating = 2 THEN 1 END), "
      "COUNT(CASE WHEN rating = 3 THEN 1 END), COUNT(CASE WHEN rating = 4 THEN 1 END), "
      "COUNT(CASE WHEN rating = 5 THEN 1 END) FROM wb_reviews WHERE seller_id = ?1 AND {}",
      review_unanswered);
  const auto read_slots = [](const sqlite::Row& row) -> std::expected<std::array<std::int64_t, 5>, sqlite::Error> {
    std::array<std::int64_t, 5> slots{};
    for (int index = 0; index < 5; ++index) {
      auto slot = row.get<std::int64_t>(index);
      if (!slot) return std::unexpected(std::move(slot.error()));
      // Column 0 counts rating 1, so slot n holds rating n + 1; the order of the COUNT expressions
      // above decides this.
      slots[index] = *slot;
    }
    return slots;
  };
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_one(sql, {seller_id}, read_slots);
  });
}

}  // namespace quillon::reputation
