/*
 * Runs a record's update or insert, chosen by whether it has an id, and its delete, each within
 * one hold of the connection.
 */
#include "app/ledger/store/row_saving.h"

#include <vector>

#include "app/db/run_statement.h"

namespace quillon::ledger {

std::expected<std::int64_t, sqlite::Error> save_row(db::Database& database, std::optional<std::int64_t> id,
                                                    const SaveStatements& statements,
                                                    std::span<const sqlite::Param> values) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::int64_t, sqlite::Error> {
    if (id) {
      // Takes only the leading values, so `updated` must not exceed their number. A ledger
      // transaction passes 14 with `updated` 12: the id becomes ?13, and the last two are written
      // only on insert.
      std::vector<sqlite::Param> params(values.begin(), values.begin() + statements.updated);
      params.emplace_back(*id);
      if (auto updated = db::run_statement(connection, statements.update, std::span<const sqlite::Param>(params));
          !updated) {
        return std::unexpected(updated.error());
      }
      return *id;
    }
    if (auto inserted = db::run_statement(connection, statements.insert, values); !inserted) {
      return std::unexpected(inserted.error());
    }
    // Read under the same hold as the insert, before another save can change it.
    return connection.last_insert_rowid();
  });
}

std::expected<void, sqlite::Error> delete_row(db::Database& database, std::string_view sql, std::int64_t id) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return db::run_statement(connection, sql, {id}); });
}

}  // namespace quillon::ledger
