#pragma once
// The record of synchronisation runs (table `sync_log`): a run opens a "running" row and closes it
// as "success", "partial" (it did not get every set it asked for), "error" or "cancelled". Only
// "success" counts as synced: start-up shows the last successful finish; the sync gaps read the day
// spans of the successful date-range runs and of the others, which ask for their days, and what
// the passes of single-day runs still owe (the row's `passes`, app/sync/pass_days.h), whatever the
// row's status; a span deletion keeps such a row of a deleted day with its first day only, so that
// it covers nothing and still owes (app/db/data_resets.h). A compliance refresh of a period, which
// is no synchronisation, notes the days it had as a closed row of status "compliance" with its
// first day and no last day: it covers nothing and is no last sync, and its `passes` name its days.
// Times are UTC "%Y-%m-%d %H:%M:%S" from the active clock.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "app/records/sync_gaps.h"
#include "core/sqlite/error.h"

namespace quillon::sync {

// Opens a "running" row started now, with the run's first and last day (NULL for a full
// synchronisation), and returns its id.
std::expected<std::int64_t, sqlite::Error> start_sync_log(db::Database& database,
                                                          std::optional<std::string_view> date_from,
                                                          std::optional<std::string_view> date_to);

// Closes the row as finished now, with the caller's status and message. An id without a row changes
// nothing and is no error; a closed row is closed again.
std::expected<void, sqlite::Error> finish_sync_log(db::Database& database, std::int64_t id, std::string_view status,
                                                   std::string_view message);

// Closes every row still "running" as finished now, with the caller's status and message: the rows
// of runs that a process's end cut short. Answers how many it closed.
std::expected<std::int64_t, sqlite::Error> close_running_sync_logs(db::Database& database, std::string_view status,
                                                                   std::string_view message);

// The `finished_at` of the successful run with the highest id (not the latest time), none when
// there is none. A success row without a finish time fails the read, as any other unreadable row.
std::expected<std::optional<std::string>, sqlite::Error> read_last_sync(db::Database& database);

// The (date_from, date_to) texts of the successful runs that carry both, in no order.
std::expected<std::vector<app::DayRange>, sqlite::Error> list_synced_ranges(db::Database& database);
// The same of the runs that did not succeed: running, cut short, failed, cancelled or partial.
std::expected<std::vector<app::DayRange>, sqlite::Error> list_unsynced_ranges(db::Database& database);

// What a run's passes owe and had, as its `passes` text (the JSON of app::PassOutcomes, or "" for
// none). An id without a row changes nothing and is no error.
std::expected<void, sqlite::Error> record_sync_passes(db::Database& database, std::int64_t id, std::string_view passes);

inline constexpr std::string_view compliance_refresh_status = "compliance";

// A closed row started at `started_at` and finished now, of `status`, with `date_from` and no
// `date_to`, noting `passes`.
std::expected<void, sqlite::Error> log_pass_row(db::Database& database, std::string_view started_at,
                                                std::string_view status, std::string_view date_from,
                                                std::string_view passes);

// Now, as the rows' times are written.
std::string sync_log_now();

// One run's `passes` with its first day.
struct LoggedPasses {
  std::string day;
  std::string passes;
};

// The runs that noted passes and carry a first day, in the order they started (by id).
std::expected<std::vector<LoggedPasses>, sqlite::Error> list_logged_passes(db::Database& database);

}  // namespace quillon::sync
