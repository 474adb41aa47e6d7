#pragma once
// The storage operations of `response_queue`, one answer per review and seller for the review's whole
// life. Each is one statement under the `Database` lock and returns its result or the database error
// unchanged; a stored value that does not fit its field fails the whole list. Nothing deletes a row.
//
// The sender's road through an entry is claim (pending to "sending", one statement that also stamps
// the claiming process, so that a cancel or a manual answer in between wins), post, then "sent" or
// "failed". An entry "sending" under another process's stamp was left by a process that ended while
// its post may or may not have reached the marketplace: it becomes "unconfirmed", never posted again.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/responses/store/records.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::responses {

// INSERT OR IGNORE of every column but `id`: 1 when inserted, 0 when the review already has an entry
// of that seller, in any status (which stays as it was).
std::expected<std::int64_t, sqlite::Error> insert_response_queue(db::Database& database, const ResponseQueueRow& entry);

// With a status: the entries in it, earliest `scheduled_at` first; without: every entry, newest
// `created_at` first.
std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_response_queue_entries(
    db::Database& database, std::int64_t seller_id, std::optional<std::string_view> status);

// The entries of one status, newest `created_at` first (the greater id first among equals): `limit`
// of them after skipping `offset`.
std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_response_queue_entries_page(
    db::Database& database, std::int64_t seller_id, std::string_view status, std::int64_t limit, std::int64_t offset);

// How many entries each status holds; only the statuses some entry has, by name.
struct QueueStatusCount {
  std::string status;
  std::int64_t count = 0;

  bool operator==(const QueueStatusCount&) const = default;
  static const json::RecordTable& json_table();
};
std::expected<std::vector<QueueStatusCount>, sqlite::Error> count_response_queue_by_status(db::Database& database,
                                                                                           std::int64_t seller_id);

// The pending entries due at `now` (a `scheduled_at` not after it, compared as text), earliest first.
std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_response_queue_ready(db::Database& database,
                                                                                      std::int64_t seller_id,
                                                                                      std::string_view now);

// Sets the three columns whatever the current status (none as NULL); answers the rows changed.
std::expected<std::int64_t, sqlite::Error> update_response_queue_status(db::Database& database, std::int64_t id,
                                                                        std::string_view status,
                                                                        std::optional<std::string_view> sent_at,
                                                                        std::optional<std::string_view> error);

// "cancelled", only from "pending": 1 when it was pending, else 0.
std::expected<std::int64_t, sqlite::Error> cancel_pending_queue_entry(db::Database& database, std::int64_t id);

// Back to "pending", only from "cancelled" (a manual answer whose post failed gives back the entry it
// cancelled): 1 when restored, else 0.
std::expected<std::int64_t, sqlite::Error> restore_cancelled_queue_entry(db::Database& database, std::int64_t id);

// "sending" under the claiming process's `run`, only from "pending": 1 when this caller may post it,
// 0 when it was cancelled, answered by hand, claimed already or is gone.
std::expected<std::int64_t, sqlite::Error> claim_queue_entry(db::Database& database, std::int64_t id,
                                                             std::string_view run);

// `scheduled_at` moved to `now`, only for a pending entry: 1 when moved, else 0.
std::expected<std::int64_t, sqlite::Error> reschedule_pending_queue_entry(db::Database& database, std::int64_t id,
                                                                          std::string_view now);

// The seller's entries in "sending" that no process but `run`'s own claimed (of one review, when
// given), oldest `scheduled_at` first.
std::expected<std::vector<ResponseQueueRow>, sqlite::Error> list_interrupted_sends(
    db::Database& database, std::int64_t seller_id, std::string_view run,
    std::optional<std::string_view> review_id = std::nullopt);

// "unconfirmed" with `error`, only from "sending" under a claim that is not `run`'s: 1 when settled
// here, 0 when someone else settled it or it is this process's own post.
std::expected<std::int64_t, sqlite::Error> settle_interrupted_send(db::Database& database, std::int64_t id,
                                                                   std::string_view run, std::string_view error);

// The review's entry of that seller, whatever its status, or none.
std::expected<std::optional<ResponseQueueRow>, sqlite::Error> find_queue_entry_for_review(db::Database& database,
                                                                                          std::int64_t seller_id,
                                                                                          std::string_view review_id);

// The entry's review id; an unknown id is the error of kind no_rows ("Query returned no rows").
std::expected<std::string, sqlite::Error> get_queue_entry_review_id(db::Database& database, std::int64_t id);

}  // namespace quillon::responses
