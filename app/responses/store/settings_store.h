#pragma once
// The storage operations of `response_settings`, one row per seller. Each takes the `Database` lock
// for its own run and returns its result or the database error unchanged.

#include <cstdint>
#include <expected>
#include <string_view>

#include "app/db/database.h"
#include "app/responses/store/records.h"
#include "core/sqlite/error.h"

namespace quillon::responses {

// The seller's row, or default_response_settings when it has none. A row that does not fit the
// record (a count beyond 32 bits) fails; no defaults stand in for it.
std::expected<ResponseSettingsRow, sqlite::Error> read_response_settings(db::Database& database,
                                                                         std::int64_t seller_id);

// Inserts the row or replaces every column of the seller's row; `updated_at` as given.
std::expected<void, sqlite::Error> upsert_response_settings(db::Database& database,
                                                            const ResponseSettingsRow& settings);

// Counts one automatic post of `today` ("%Y-%m-%d") in one deferred transaction: the stored count plus
// one when the stored day is today, else 1, stored with today and a fresh `updated_at`. Answers the
// new count, also when the seller has no row (which stays absent).
std::expected<std::int32_t, sqlite::Error> increment_daily_send_count(db::Database& database, std::int64_t seller_id,
                                                                      std::string_view today);

// The count of a new day: 0 for `today`, `updated_at` `now`. Only these three columns, so that a
// settings save made since the caller read the row is kept.
std::expected<void, sqlite::Error> reset_daily_send_count(db::Database& database, std::int64_t seller_id,
                                                          std::string_view today, std::string_view now);

}  // namespace quillon::responses
