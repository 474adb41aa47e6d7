#pragma once
// The save of the rules, groups and templates: a record whose id is 0 is inserted and answers the new
// row's id; any other id runs the update and answers that id without looking at the row count, so a
// record whose row was deleted meanwhile changes nothing and still succeeds.

#include <cstdint>
#include <expected>
#include <string_view>

#include "app/db/database.h"
#include "core/sqlite/error.h"
#include "core/sqlite/param.h"

namespace quillon::responses {

inline std::expected<std::int64_t, sqlite::Error> upsert_by_id(db::Database& database, std::int64_t id,
                                                               std::string_view update, sqlite::Params update_params,
                                                               std::string_view insert, sqlite::Params insert_params) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    auto written = id != 0 ? connection.execute(update, update_params) : connection.execute(insert, insert_params);
    if (!written) return std::unexpected(written.error());
    return id != 0 ? id : connection.last_insert_rowid();
  });
}

}  // namespace quillon::responses
