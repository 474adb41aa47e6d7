/*
 * Stores how far the kept sums have got in a single row with id 1, whose two columns encode three
 * states. A row of the current format with a month means a build is under way, and one with a NULL
 * month means the sums are complete. A missing table, a missing row or another format reads as not
 * kept. The two marks write without looking for the table, so it must exist before they run.
 */
#include "app/analytics/store/metric_sums/sums_state.h"

#include <optional>

#include "app/db/run_statement.h"
#include "app/db/schema/metric_sums_tables.h"
#include "app/db/schema/table_columns.h"

namespace quillon::analytics {
namespace {

constexpr std::string_view upsert_state_sql =
    "INSERT INTO metric_sums_state (id, format, built_through) VALUES (1, ?1, ?2) "
    "ON CONFLICT (id) DO UPDATE SET format = excluded.format, built_through = excluded.built_through";

struct StoredState {
  std::int64_t format = 0;
  std::optional<std::string> built_through;
};

}  // namespace

std::expected<SumsState, sqlite::Error> read_sums_state(sqlite::Connection& connection) {
  auto present = db::schema::has_table(connection, "metric_sums_state");
  if (!present) return std::unexpected(present.error());
  if (!*present) return SumsState{};
  auto stored = connection.query_rows(
      "SELECT format, built_through FROM metric_sums_state WHERE id = 1", {},
      [](const sqlite::Row& row) -> std::expected<StoredState, sqlite::Error> {
        auto format = row.get<std::int64_t>(0);
        if (!format) return std::unexpected(format.error());
        auto built_through = row.get<std::optional<std::string>>(1);
        if (!built_through) return std::unexpected(built_through.error());
        return StoredState{*format, std::move(*built_through)};
      });
  if (!stored) return std::unexpected(stored.error());
  // The format is tested before the month, since a NULL month left by another format would
  // otherwise pass for complete sums.
  if (stored->empty() || stored->front().format != db::schema::metric_sums_format) return SumsState{};
  if (!stored->front().built_through) return SumsState{.kept = SumsKept::yes};
  return SumsState{.kept = SumsKept::building, .built_through = std::move(*stored->front().built_through)};
}

std::expected<void, sqlite::Error> mark_sums_built_through(sqlite::Connection& connection, std::string_view month) {
  return db::run_statement(connection, upsert_state_sql, {db::schema::metric_sums_format, month});
}

std::expected<void, sqlite::Error> mark_sums_kept(sqlite::Connection& connection) {
  // The null overwrites the last month built, which turns building into yes at the next read.
  return db::run_statement(connection, upsert_state_sql, {db::schema::metric_sums_format, nullptr});
}

std::expected<void, sqlite::Error> forget_sums(sqlite::Connection& connection) {
  auto present = db::schema::has_table(connection, "metric_sums_state");
  if (!present) return std::unexpected(present.error());
  // Without the table the state already reads as no, and the DELETE would fail on it.
  if (!*present) return {};
  return db::run_statement(connection, "DELETE FROM metric_sums_state");
}

}  // namespace quillon::analytics
