/*
 * Stores the queued answers and moves them between statuses. Reads share one SELECT builder,
 * always bound to a seller, and most writes go through one execute helper. Where a change is
 * allowed from one status only, that status stands in the WHERE clause, so check and change are a
 * single statement and the row count tells the caller whether it won. A sender lists the ready
 * entries, claims one, posts it and then records the outcome; list_interrupted_sends and
 * settle_interrupted_send deal with claims left by another run.
 */
#include "app/responses/store/queue_store.h"

#include <fmt/format.h>

#include "core/json/record.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/record_row.h"

namespace quillon::responses {
namespace {

// The entries of seller ?1 that `condition` keeps, in `order`.
std::string select_entries(std::string_view condition, std::string_view order) {
  // `condition` follows the seller test directly, so it must be empty or begin with " AND ", and
  // its parameters number from ?2. Both arguments become part of the SQL text: pass fixed
  // fragments and bind the values.
  return fmt::format("SELECT {} FROM response_queue WHERE seller_id = ?1{} ORDER BY {}",
                     sqlite::column_list(ResponseQueueRow::json_table()), condition, order);
}

std::expected<std::vector<ResponseQueueRow>, sqlite::Error> query_entries(db::Database& database,
                                                                          const std::string& sql,
                                                                          sqlite::Params params) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(sql, params, sqlite::read_record<ResponseQueueRow>);
  });
}

// Gives the number of rows changed. For the guarded updates below, 0 is not an error but means
// that the entry was not in the required status or does not exist.
std::expected<std::int64_t, sqlite::Error> execute(db::Database& database, std::string_view sql,
                                                   sqlite::Params params) {
  return database.with_connection([&](sqlite::Connection& connection) { return connection.execute(sql, params); });
}

}  // namespace

std::expected<std::int64_t, sqlite::Error> insert_response_queue(db::Database& database,
                                                                 const ResponseQueueRow& entry) {
  // `claimed_by` is not among the columns; claim_queue_entry fills it in later.
  return execute(database,
                 "INSERT OR IGNORE INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, "
                 "status, sent_at, error, seller_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                 {entry.review_id, entry.rule_id, entry.template_id, entry.rendered_text, entry.scheduled_at,
                  entry.status, entry.sent_at, entry.error, entry.seller_id, entry.created_at});
}

std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_response_queue_entries(
    db::Database& database, std::int64_t seller_id, std::optional<std::string_view> status) {
  // The two lists run in opposite directions: one status by due time, earliest first, all entries
  // by creation, latest first.
  static const std::string by_status = select_entries(" AND status = ?2", "scheduled_at ASC");
  static const std::string all = select_entries("", "created_at DESC");
  if (status) return query_entries(database, by_status, {seller_id, *status});
  return query_entries(database, all, {seller_id});
}

std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_response_queue_entries_page(
    db::Database& database, std::int64_t seller_id, std::string_view status, std::int64_t limit, std::int64_t offset) {
  // LIMIT and OFFSET ride along in the order argument. The id makes the order total, so limit 20
  // with offset 40 gives entries 41 to 60 even when creation times are equal.
  static const std::string sql =
      select_entries(" AND status = ?2", "created_at DESC, id DESC LIMIT ?3 OFFSET ?4");
  return query_entries(database, sql, {seller_id, status, limit, offset});
}

const json::RecordTable& QueueStatusCount::json_table() {
  using namespace json::fields;
  // The fields stand in the same order as the columns of the SELECT in
  // count_response_queue_by_status.
  static const json::RecordTable table{"QueueStatusCount", {
      field<&QueueStatusCount::status>("status"),
      field<&QueueStatusCount::count>("count"),
  }};
  return table;
}

std::expected<std::vector<QueueStatusCount>, sqlite::Error> count_response_queue_by_status(db::Database& database,
                                                                                           std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT status, COUNT(*) FROM response_queue WHERE seller_id = ?1 GROUP BY status ORDER BY status",
        {seller_id}, sqlite::read_record<QueueStatusCount>);
  });
}

std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_response_queue_ready(db::Database& database,
                                                                                      std::int64_t seller_id,
                                                                                      std::string_view now) {
  // Text order agrees with time order only while both sides use the same fixed-width format:
  // "9:00" would sort after "10:00".
  static const std::string sql =
      select_entries(" AND status = 'pending' AND scheduled_at <= ?2", "scheduled_at ASC");
  return query_entries(database, sql, {seller_id, now});
}

// Has no status guard, so it overwrites whatever is there, a cancellation included; a sender
// should hold the claim first. Passing none clears an earlier `sent_at` or `error`, and
// `claimed_by` keeps its value.
std::expected<std::int64_t, sqlite::Error> update_response_queue_status(db::Database& database, std::int64_t id,
                                                                        std::string_view status,
                                                                        std::optional<std::string_view> sent_at,
                                                                        std::optional<std::string_view> error) {
  return execute(database, "UPDATE response_queue SET status = ?2, sent_at = ?3, error = ?4 WHERE id = ?1",
                 {id, status, sent_at, error});
}

// Competes with claim_queue_entry for the same pending row: whichever runs first changes the
// status, and the other then gets 0.
std::expected<std::int64_t, sqlite::Error> cancel_pending_queue_entry(db::Database& database, std::int64_t id) {
  return execute(database, "UPDATE response_queue SET status = 'cancelled' WHERE id = ?1 AND status = 'pending'", {id});
}

// `scheduled_at` is left alone, so an entry whose time has passed is due again at once.
std::expected<std::int64_t, sqlite::Error> restore_cancelled_queue_entry(db::Database& database, std::int64_t id) {
  return execute(database, "UPDATE response_queue SET status = 'pending' WHERE id = ?1 AND status = 'cancelled'", {id});
}

// If two runs claim the same entry, the first gets 1 and the second finds "sending" and gets 0.
// Post only after a 1, or the answer could go out twice.
std::expected<std::int64_t, sqlite::Error> claim_queue_entry(db::Database& database, std::int64_t id,
                                                             std::string_view run) {
  return execute(database,
                 "UPDATE response_queue SET status = 'sending', claimed_by = ?2 WHERE id = ?1 AND status = 'pending'",
                 {id, run});
}

// Once moved, the entry is returned by list_response_queue_ready for the same `now`. An entry
// already claimed keeps its time.
std::expected<std::int64_t, sqlite::Error> reschedule_pending_queue_entry(db::Database& database, std::int64_t id,
                                                                          std::string_view now) {
  return execute(database, "UPDATE response_queue SET scheduled_at = ?2 WHERE id = ?1 AND status = 'pending'",
                 {id, now});
}

std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_interrupted_sends(
    db::Database& database, std::int64_t seller_id, std::string_view run, std::optional<std::string_view> review_id) {
  // IS NOT also keeps rows whose `claimed_by` is NULL; with <> the comparison would yield NULL and
  // such entries would stay in "sending" unnoticed.
  static const std::string all = select_entries(" AND status = 'sending' AND claimed_by IS NOT ?2", "scheduled_at ASC");
  static const std::string of_review =
      select_entries(" AND status = 'sending' AND claimed_by IS NOT ?2 AND review_id = ?3", "scheduled_at ASC");
  if (review_id) return query_entries(database, of_review, {seller_id, run, *review_id});
  return query_entries(database, all, {seller_id, run});
}

std::expected<std::int64_t, sqlite::Error> settle_interrupted_send(db::Database& database, std::int64_t id,
                                                                   std::string_view run, std::string_view error) {
  // Repeats the guard of list_interrupted_sends, since another caller may have settled the entry
  // after it was listed; a second call finds "unconfirmed" and changes nothing. `sent_at` is
  // cleared because the time of a post is not known.
  return execute(database,
                 "UPDATE response_queue SET status = 'unconfirmed', sent_at = NULL, error = ?3 "
                 "WHERE id = ?1 AND status = 'sending' AND claimed_by IS NOT ?2",
                 {id, run, error});
}

std::expected<std::optional<ResponseQueueRow>, sqlite::Error> find_queue_entry_for_review(db::Database& database,
                                                                                          std::int64_t seller_id,
                                                                                          std::string_view review_id) {
  // Ordered by id so that the front entry is a definite one, the lowest id, should the query ever
  // give several.
  static const std::string sql = select_entries(" AND review_id = ?2", "id ASC");
  auto entries = query_entries(database, sql, {seller_id, review_id});
  if (!entries) return std::unexpected(entries.error());
  if (entries->empty()) return std::nullopt;
  return std::move(entries->front());
}

std::expected<std::string, sqlite::Error> get_queue_entry_review_id(db::Database& database, std::int64_t id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    // Looks up by id alone, without a seller. query_one turns a missing row into an error, unlike
    // find_queue_entry_for_review, which gives none.
    return connection.query_one("SELECT review_id FROM response_queue WHERE id = ?1", {id},
                                sqlite::first_column<std::string>);
  });
}

}  // namespace quillon::responses
