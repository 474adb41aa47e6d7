#pragma once
// The ledger storage that both imports share. find_existing_import_hashes tells which of a list of
// import hashes the journal holds already, taking the Database lock once for all its lookups of at
// most 500 hashes each. insert_new_rows looks the hashes up, then, under one more hold of the lock
// and in one transaction, runs `insert_sql` (an INSERT OR IGNORE … RETURNING id) for every row whose
// hash the journal lacks: a row it returns is inserted, a row the unique index ignores or the lookup
// found is skipped. The first failure rolls the whole call back, so no import stops half-written.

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
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (existing->contains(hashes[i])) {
        ++counts.skipped;
        continue;
      }
      const auto params = params_of(i);
      if (auto bound = insert->bind(std::span<const sqlite::Param>(params)); !bound) {
        return std::unexpected(bound.error());
      }
      auto returned = insert->step();
      if (!returned) return std::unexpected(returned.error());
      if (*returned) {
        ++counts.inserted;
        if (auto finished = insert->run(); !finished) return std::unexpected(finished.error());
      } else {
        ++counts.skipped;
      }
    }
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return counts;
  });
}

}  // namespace quillon::ledger
