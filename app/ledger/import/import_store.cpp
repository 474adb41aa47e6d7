/*
 * Looks up which import hashes the journal already holds and reads the connection's change
 * counter. The list is sorted, cut into chunks, and each chunk is bound to a query whose matches
 * are gathered in one set. The first error ends the lookup and discards what was gathered.
 */
#include "app/ledger/import/import_store.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/sqlite/param.h"
#include "core/sqlite/row.h"

namespace quillon::ledger {
namespace {

// Every hash takes one bound parameter, and SQLite limits the parameters of a statement, so this
// cannot be raised freely.
constexpr std::size_t hashes_per_lookup = 500;

// Writes one placeholder per hash: a count of 3 ends in "(?,?,?)".
std::string lookup_sql(std::size_t count) {
  std::string sql = "SELECT import_hash FROM dds_transactions WHERE import_hash IN (";
  for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ",?";
  return sql + ")";
}

}  // namespace

std::expected<std::unordered_set<std::string>, sqlite::Error> find_existing_import_hashes(
    sqlite::Connection& connection, std::span<const std::string> hashes) {
  std::unordered_set<std::string> existing;
  // In key order, each lookup reads the index pages beside those the one before read, not pages
  // anywhere in the index (hashes are random).
  std::vector<std::string_view> sorted(hashes.begin(), hashes.end());
  std::sort(sorted.begin(), sorted.end());
  const std::span<const std::string_view> keys(sorted);
  // Every chunk but the last has the full size: at most two statements for the whole list.
  std::optional<sqlite::Statement> statement;
  std::size_t prepared_for = 0;
  for (std::size_t start = 0; start < keys.size(); start += hashes_per_lookup) {
    const auto chunk = keys.subspan(start, std::min(hashes_per_lookup, keys.size() - start));
    // With 1200 hashes the chunks are 500, 500 and 200: the first prepares a statement, the second
    // reuses it, and the third needs another because its placeholder count differs.
    if (!statement || prepared_for != chunk.size()) {
      auto prepared = connection.prepare(lookup_sql(chunk.size()));
      if (!prepared) return std::unexpected(prepared.error());
      statement.emplace(std::move(*prepared));
      prepared_for = chunk.size();
    }
    const std::vector<sqlite::Param> params(chunk.begin(), chunk.end());
    if (auto bound = statement->bind(std::span<const sqlite::Param>(params)); !bound) {
      return std::unexpected(bound.error());
    }
    for (;;) {
      auto stepped = statement->step();
      if (!stepped) return std::unexpected(stepped.error());
      // Matches are read to the end before the next chunk is bound to the same statement.
      if (!*stepped) break;
      auto hash = statement->row().get<std::string>(0);
      if (!hash) return std::unexpected(hash.error());
      existing.insert(std::move(*hash));
    }
  }
  return existing;
}

std::expected<std::unordered_set<std::string>, sqlite::Error> find_existing_import_hashes(
    db::Database& database, std::span<const std::string> hashes) {
  // An empty list is answered without waiting for the lock.
  if (hashes.empty()) return {};
  return database.with_connection(
      [&](sqlite::Connection& connection) { return find_existing_import_hashes(connection, hashes); });
}

// The counter is cumulative, so one reading says nothing about a single import. Callers subtract
// two readings taken on the same connection: 40 before and 47 after mean 7 changes.
std::expected<std::int64_t, sqlite::Error> total_changes(sqlite::Connection& connection) {
  return connection.query_one("SELECT total_changes()", {}, sqlite::first_column<std::int64_t>);
}

}  // namespace quillon::ledger
