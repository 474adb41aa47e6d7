#pragma once
// The merchant's named numbers (table `global_constants`): the settings screen lists, saves and
// deletes them; features read single keys with queries of their own.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/db/database.h"
#include "core/json/fwd.h"
#include "core/sqlite/error.h"

namespace quillon::db {

struct GlobalConstantRow {
  std::optional<std::int64_t> id;  // none in a row built from the arguments of a save
  std::string key;
  double value = 0.0;
  std::string unit;
  std::string description;

  static const json::RecordTable& json_table();
};

// Every constant in SQLite's binary order of the key (Latin capitals, lower case, then Cyrillic).
std::expected<std::vector<GlobalConstantRow>, sqlite::Error> list_global_constants(Database& database);

// Inserts the key, or replaces value, unit and description of the stored one (its id stays); the
// row's own id is not used.
std::expected<void, sqlite::Error> upsert_global_constant(Database& database, const GlobalConstantRow& row);

// Deleting a key that is not there succeeds.
std::expected<void, sqlite::Error> delete_global_constant(Database& database, std::string_view key);

}  // namespace quillon::db
