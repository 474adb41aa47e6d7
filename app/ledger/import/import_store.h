#pragma once
// The ledger storage that both imports share. find_existing_import_hashes tells which of a list of
// import hashes the journal holds already, taking the Database lock once for all its lookups of at
// most 500 hashes each. insert_new_rows looks the hashes up, then, under one more hold of the lock
// and in one transaction, runs `insert_sql` (an INSERT OR IGNORE of one row) for every row whose
// hash the journal lacks: the rows the inserts changed are inserted, those the unique index ignored
// or the lookup found are skipped. The first failure rolls the whole call back, so no import stops
// half-written. The inserts are counted by the connection's change count rather than by a RETURNING
// clause: SQLite keeps a statement journal for such a statement, writing every page an insert
// touches to a temporary file once a row.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app/db/database.h"
#include "core/sqlite/error.h"
#include "core/sqlite/transaction.h"

namespace quillon::ledger {

std::expected<std::unordered_set<std::string>, sqlite::Error> find_existing_import_hashes(
    db::Database& database, std::span<const std::string> hashes);

// The rows that the connection's statements have inserted, updated or deleted since it opened.
std::expected<std::int64_t, sqlite::Error> total_changes(sqlite::Connection& connection);

struct ImportCounts {
  std::int64_t inserted = 0;
  std::int64_t skipped = 0;
};

// `params_of(i)` gives the statement's parameters (a container of sqlite::Param) for row i, whose
// hash is `hashes[i]`.
template <class ParamsOf>
std::expected<ImportCounts, sqlite::Error> insert_new_rows(db::Database& database, std::string_view insert_sql,
                                                           std::span<const std::string> hashes,
                                                           ParamsOf params_of) {
  auto existing = find_existing_import_hashes(database, hashes);
  if (!existing) return std::unexpected(existing.error());
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<ImportCounts, sqlite::Error> {
    ImportCounts counts;
    if (hashes.empty()) return counts;
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto insert = connection.prepare(insert_sql);
    if (!insert) return std::unexpected(insert.error());
    auto changes_before = total_changes(connection);
    if (!changes_before) return std::unexpected(changes_before.error());
    std::int64_t tried = 0;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (existing->contains(hashes[i])) {
        ++counts.skipped;
        continue;
      }
      const auto params = params_of(i);
      if (auto bound = insert->bind(std::span<const sqlite::Param>(params)); !bound) {
        return std::unexpected(bound.error());
      }
      if (auto ran = insert->run(); !ran) return std::unexpected(ran.error());
      ++tried;
    }
    auto changes_after = total_changes(connection);
    if (!changes_after) return std::unexpected(changes_after.error());
    counts.inserted = *changes_after - *changes_before;
    counts.skipped += tried - counts.inserted;
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return counts;
  });
}

}  // namespace quillon::ledger
