#pragma once
// The ledger storage that both imports share. find_existing_import_hashes tells which of a list of
// import hashes the journal holds already, in lookups of at most 500 hashes each (the Database form
// takes the lock once for all of them). insert_new_rows, under one hold of the lock, looks the
// hashes up, then, in one transaction, runs `insert_sql` (an INSERT OR IGNORE of one row) for every
// row whose hash the journal lacks: the rows the inserts changed are inserted, those the unique
// index ignored or the lookup found are skipped. The first failure rolls the whole call back, so no
// import stops half-written. The inserts are counted by the connection's change count rather than
// by a RETURNING clause: SQLite keeps a statement journal for such a statement, writing every page
// an insert touches to a temporary file once a row. The lookups and inserts run with a larger page
// cache (with_import_page_cache).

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

// The same for a caller that holds the lock.
std::expected<std::unordered_set<std::string>, sqlite::Error> find_existing_import_hashes(
    sqlite::Connection& connection, std::span<const std::string> hashes);

// The rows that the connection's statements have inserted, updated or deleted since it opened.
std::expected<std::int64_t, sqlite::Error> total_changes(sqlite::Connection& connection);

// Import hashes are random, so the lookups and inserts of a large import reach every page of the hash
// index: with SQLite's default cache of 2 MB, nearly each one read its page back from the file and,
// in the transaction, first spilled another dirty page to the log. `work()` runs with a page cache
// of up to 64 MB; the connection's own size is set back afterwards, which frees the rest. A failure
// to change the size only costs speed and is ignored.
template <class Work>
auto with_import_page_cache(sqlite::Connection& connection, Work&& work) {
  constexpr std::string_view import_cache_size = "PRAGMA cache_size = -65536";  // in KiB
  auto own_size = connection.query_one("PRAGMA cache_size", {}, sqlite::first_column<std::int64_t>);
  if (own_size) (void)connection.execute_batch(import_cache_size);
  auto result = work();
  if (own_size) (void)connection.execute_batch("PRAGMA cache_size = " + std::to_string(*own_size));
  return result;
}

struct ImportCounts {
  std::int64_t inserted = 0;
  std::int64_t skipped = 0;
};

struct NothingBeforeCommit {
  std::expected<void, sqlite::Error> operator()() const { return {}; }
};

// `params_of(i)` gives the statement's parameters (a container of sqlite::Param) for row i, whose
// hash is `hashes[i]`. `before_commit()` runs once every row is written, before the commit; its
// error rolls the inserts back and is answered.
template <class ParamsOf, class BeforeCommit = NothingBeforeCommit>
std::expected<ImportCounts, sqlite::Error> insert_new_rows(db::Database& database, std::string_view insert_sql,
                                                           std::span<const std::string> hashes,
                                                           ParamsOf params_of, BeforeCommit before_commit = {}) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return with_import_page_cache(connection, [&]() -> std::expected<ImportCounts, sqlite::Error> {
      ImportCounts counts;
      if (hashes.empty()) return counts;
      auto existing = find_existing_import_hashes(connection, hashes);
      if (!existing) return std::unexpected(existing.error());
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
      if (auto ready = before_commit(); !ready) return std::unexpected(ready.error());
      if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
      return counts;
    });
  });
}

}  // namespace quillon::ledger
