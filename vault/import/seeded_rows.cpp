/*
 * Counts, table by table, the live rows that a seeded reference database cannot account for. The
 * table list comes from the live side; for each table the columns both databases share are chosen,
 * every row is turned into a string key, and the live keys are matched against the seeded ones as
 * a multiset. Both sides must build their keys from the same column list in the same order, or
 * equal rows would not meet. A failure in one table ends the whole count with no partial result.
 */
#include "vault/import/seeded_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#include <vector>

#include "core/sqlite/row.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace {

constexpr std::string_view help_table = "metrics_help";
constexpr std::array<std::string_view, 3> write_stamps = {"created_at", "updated_at", "synced_at"};

// Equal values give equal keys, whatever their storage class; nothing else does.
std::string row_key(const sqlite::Row& row) {
  // Each value starts with a letter for its storage class and ends with "|", so the row ("ab", 7)
  // gives "t2:ab|i7|". Integer 1 gives "i1" but text "1" gives "t1:1", and the two do not match.
  std::string key;
  for (int column = 0; column < row.column_count(); ++column) {
    switch (row.storage_class(column)) {
      case sqlite::StorageClass::null:
        key += 'n';
        break;
      case sqlite::StorageClass::integer:
        key += 'i' + std::to_string(row.get<std::int64_t>(column).value_or(0));
        break;
      case sqlite::StorageClass::real:
        // The bit pattern avoids the rounding of a decimal text, so two doubles that differ only
        // in their last bit keep different keys. It also keeps 0.0 and -0.0 apart.
        key += 'r' + std::to_string(std::bit_cast<std::uint64_t>(row.get<double>(column).value_or(0)));
        break;
      case sqlite::StorageClass::text:
      case sqlite::StorageClass::blob: {
        const std::string_view bytes = row.column_bytes(column);
        // The length in front fixes where the value ends. Without it, a text holding "|" could
        // pass for a column boundary and make two different rows share a key.
        key += (row.storage_class(column) == sqlite::StorageClass::text ? 't' : 'b') + std::to_string(bytes.size());
        key += ':';
        key += bytes;
        break;
      }
    }
    key += '|';
  }
  return key;
}

// The seeded table's columns that the live table has too, write stamps left out; empty when the
// seeded database has no such table.
std::expected<std::vector<std::string>, VaultError> compared_columns(sqlite::Connection& live,
                                                                     sqlite::Connection& seeded,
                                                                     const std::string& table) {
  auto seeded_columns = collect_column_names(seeded, table);
  if (!seeded_columns) return std::unexpected(std::move(seeded_columns.error()));
  auto live_columns = collect_column_names(live, table);
  if (!live_columns) return std::unexpected(std::move(live_columns.error()));
  std::vector<std::string> columns;
  for (std::string& column : *seeded_columns) {
    if (std::ranges::find(write_stamps, column) != write_stamps.end()) continue;
    // A column the live table lacks would make the SELECT on it fail. A column that only the live
    // table has is not compared. The result follows the seeded table's order, whatever order the
    // live table uses.
    if (std::ranges::find(*live_columns, column) == live_columns->end()) continue;
    columns.push_back(std::move(column));
  }
  return columns;
}

// Reads the key of every row of `table`, restricted to `columns`, into `each`.
template <class Each>
std::expected<void, VaultError> for_each_row_key(sqlite::Connection& connection, const std::string& table,
                                                 const std::vector<std::string>& columns, Each&& each) {
  // `columns` must not be empty, since "SELECT  FROM" is no valid SQL; unseeded_rows returns
  // before calling in that case.
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + quoted_identifier(column);
  auto statement = connection.prepare("SELECT " + list + " FROM " + quoted_identifier(table));
  if (!statement) return std::unexpected(sqlite_error(statement.error()));
  while (true) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(sqlite_error(stepped.error()));
    if (!*stepped) return {};
    each(row_key(statement->row()));
  }
}

// The rows of `table` in `live` that are no seed: each seeded row answers for one equal live row.
std::expected<std::uint64_t, VaultError> unseeded_rows(sqlite::Connection& live, sqlite::Connection& seeded,
                                                       const std::string& table, std::uint64_t live_rows) {
  auto columns = compared_columns(live, seeded, table);
  if (!columns) return std::unexpected(std::move(columns.error()));
  // With no shared column there is nothing to compare, so every live row counts as data.
  if (columns->empty()) return live_rows;
  std::map<std::string, std::uint64_t> seeds;
  // Equal seeds add up, so a seed present twice can answer for two live rows.
  auto listed = for_each_row_key(seeded, table, *columns, [&](std::string key) { ++seeds[std::move(key)]; });
  if (!listed) return std::unexpected(std::move(listed.error()));
  if (seeds.empty()) return live_rows;
  std::uint64_t unseeded = 0;
  auto compared = for_each_row_key(live, table, *columns, [&](const std::string& key) {
    const auto seed = seeds.find(key);
    // Each match uses up one seed. With key A seeded twice, and A three times and B once in the
    // live table, the first two A rows are covered, and the third A and B make 2. Seeds left over,
    // such as rows deleted from the live table, add nothing.
    if (seed == seeds.end() || seed->second == 0) {
      ++unseeded;
    } else {
      --seed->second;
    }
  });
  if (!compared) return std::unexpected(std::move(compared.error()));
  return unseeded;
}

}  // namespace

std::expected<std::map<std::string, std::uint64_t>, VaultError> count_data_rows(sqlite::Connection& live,
                                                                               sqlite::Connection& seeded) {
  auto counts = count_user_table_rows(live);
  if (!counts) return std::unexpected(std::move(counts.error()));
  std::map<std::string, std::uint64_t> data;
  for (const auto& [table, rows] : *counts) {
    if (table == help_table || rows == 0) continue;
    auto unseeded = unseeded_rows(live, seeded, table, rows);
    if (!unseeded) return std::unexpected(std::move(unseeded.error()));
    // Tables whose rows are all seeds are left out, so an empty map means that no data was found.
    if (*unseeded > 0) data.emplace(table, *unseeded);
  }
  return data;
}

}  // namespace quillon::vault
