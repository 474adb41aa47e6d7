/*
 * Keeps the one settings row of a seller, which holds both the choices made for automatic sending
 * and the running count of the day. Reading falls back to defaults without storing them, so a row
 * comes into being only through upsert_response_settings. The two count operations are plain
 * updates of the count, its day and `updated_at`; they leave the other settings alone and do
 * nothing to a seller without a row. The count has a meaning only together with its day, so both
 * are written in the same statement.
 */
#include "app/responses/store/settings_store.h"

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/sqlite/record_params.h"
#include "app/db/run_statement.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::responses {

std::expected<ResponseSettingsRow, sqlite::Error> read_response_settings(db::Database& database,
                                                                         std::int64_t seller_id) {
  static const std::string sql = fmt::format("SELECT {} FROM response_settings WHERE seller_id = ?1",
                                             sqlite::column_list(ResponseSettingsRow::json_table()));
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<ResponseSettingsRow, sqlite::Error> {
    auto row = connection.query_one(sql, {seller_id}, sqlite::read_record<ResponseSettingsRow>);
    // Just the missing row is turned into defaults. Other errors pass through, so that a failed
    // read is not mistaken for a seller who never saved settings.
    if (!row && row.error().kind == sqlite::ErrorKind::no_rows) return default_response_settings(seller_id);
    return row;
  });
}

std::expected<void, sqlite::Error> upsert_response_settings(db::Database& database,
                                                            const ResponseSettingsRow& settings) {
  const auto values = sqlite::record_params(settings);
  return database.with_connection([&](sqlite::Connection& connection) {
    // The conflict clause needs `seller_id` to be unique in the table. On a conflict, `excluded`
    // is the row the INSERT tried to add, so the given values win over the stored ones, the daily
    // count and its day included.
    return db::run_statement(
        connection,
        "INSERT INTO response_settings (seller_id, auto_send_enabled, auto_send_delay_minutes, daily_auto_send_cap, "
        "daily_count_today, daily_count_date, catch_up_mode, catch_up_started_at, template_variability_random, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(seller_id) DO UPDATE SET "
        "auto_send_enabled = excluded.auto_send_enabled, auto_send_delay_minutes = excluded.auto_send_delay_minutes, "
        "daily_auto_send_cap = excluded.daily_auto_send_cap, daily_count_today = excluded.daily_count_today, "
        "daily_count_date = excluded.daily_count_date, catch_up_mode = excluded.catch_up_mode, "
        "catch_up_started_at = excluded.catch_up_started_at, "
        "template_variability_random = excluded.template_variability_random, updated_at = excluded.updated_at",
        std::span<const sqlite::Param>(values));
  });
}

// With 7 stored for today the answer is 8; with 7 stored for another day, or with no day stored,
// it is 1, so a new day needs no reset beforehand. After reset_daily_send_count for the same day
// the stored 0 becomes 1, the same result. A stored 2147483647 stays as it is.
std::expected<std::int32_t, sqlite::Error> increment_daily_send_count(db::Database& database, std::int64_t seller_id,
                                                                      std::string_view today) {
  using Counted = std::pair<std::optional<std::string>, std::int32_t>;
  // The lock is held from the read to the commit, so two callers sharing this `Database` cannot
  // both read 7 and both store 8.
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int32_t, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto counted = connection.query_one(
        "SELECT daily_count_date, daily_count_today FROM response_settings WHERE seller_id = ?1", {seller_id},
        [](const sqlite::Row& row) -> std::expected<Counted, sqlite::Error> {
          // Two layers: the outer one tells whether the read failed, the inner one whether the
          // column is null. A null day is a valid value that equals no `today`.
          auto date = row.get<std::optional<std::string>>(0);
          if (!date) return std::unexpected(date.error());
          auto count = row.get<std::int32_t>(1);
          if (!count) return std::unexpected(count.error());
          return Counted{std::move(*date), *count};
        });
    // A count at the top of its range stays there rather than overflow.
    const std::int32_t count =
        counted && counted->first == today
            ? counted->second + (counted->second < std::numeric_limits<std::int32_t>::max() ? 1 : 0)
            : 1;
    const std::string now = time::format_rfc3339_utc_offset(time::active_clock().now().utc);
    // Without a row for the seller this matches nothing and still succeeds, which is why the count
    // is answered even though it was not stored.
    if (auto updated = db::run_statement(connection,
                                         "UPDATE response_settings SET daily_count_today = ?2, daily_count_date = ?3, "
                                         "updated_at = ?4 WHERE seller_id = ?1",
                                         {seller_id, count, today, now});
        !updated) {
      return std::unexpected(updated.error());
    }
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return count;
  });
}

// The day is stored along with the 0, so that the next increment for the same `today` continues
// from this count. Unlike the increment it takes its stamp from the caller, and as a single
// statement it needs no explicit transaction.
std::expected<void, sqlite::Error> reset_daily_send_count(db::Database& database, std::int64_t seller_id,
                                                          std::string_view today, std::string_view now) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return db::run_statement(
        connection,
        "UPDATE response_settings SET daily_count_today = 0, daily_count_date = ?2, updated_at = ?3 "
        "WHERE seller_id = ?1",
        {seller_id, today, now});
  });
}

}  // namespace quillon::responses
