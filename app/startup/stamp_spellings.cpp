/*
 * Rewrites the date-times of a fixed list of tables in one spelling, once per vault. Control goes
 * from the done mark to each table in its own transaction, then to each column, where a query
 * picks candidate rows that are updated or, on a clash, deleted. One StampRewrite is passed down
 * by reference and adds up over all tables. A failure ends the run before the mark is set, so the
 * next start goes through the tables again.
 */
#include "app/startup/stamp_spellings.h"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/startup/done_marks.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/transaction.h"
#include "core/time/rfc3339.h"

namespace quillon::app {
namespace {

// The tables and their columns of marketplace date-times.
struct StampedTable {
  std::string_view table;
  std::vector<std::string_view> columns;
};

const std::vector<StampedTable>& stamped_tables() {
  // The names are put into the SQL text as they stand, since a name cannot be a bound parameter,
  // so each must be a plain identifier.
  static const std::vector<StampedTable> tables{
      {"wb_penalties", {"dt_bonus", "is_valid_dt"}},
      {"wb_warehouse_measurements", {"dt"}},
      {"wb_deductions", {"dt_bonus"}},
      {"wb_goods_labeling", {"date"}},
      {"wb_antifraud_orders", {"date_from", "date_to"}},
      {"wb_reviews", {"created_date", "answer_create_date", "last_order_created_at"}},
      {"wb_questions", {"created_date", "answer_create_date"}},
  };
  return tables;
}

struct Stamp {
  std::int64_t rowid = 0;
  std::string text;
};

// Reads by position: the rowid first and the text second, as candidates_sql selects them.
std::expected<Stamp, sqlite::Error> read_stamp(const sqlite::Row& row) {
  auto rowid = row.get<std::int64_t>(0);
  if (!rowid) return std::unexpected(std::move(rowid.error()));
  auto text = row.get<std::string>(1);
  if (!text) return std::unexpected(std::move(text.error()));
  return Stamp{*rowid, std::move(*text)};
}

// The stamps that may be spelled otherwise: a lower-case "t" or a blank after the date, or a
// lower-case "z" at the end (the rewrite keeps any text that is no RFC 3339 date-time).
std::string candidates_sql(std::string_view table, std::string_view column) {
  // substr counts from 1, so 11 is the place after the ten characters of "2024-05-14":
  // "2024-05-14t21:30:00z" matches by its "t" and also by its final "z". A NULL column compares as
  // NULL and is not selected, so read_stamp meets no NULL text.
  return fmt::format("SELECT rowid, {1} FROM {0} WHERE substr({1}, 11, 1) IN ('t', ' ') OR substr({1}, -1) = 'z'",
                     table, column);
}

std::expected<void, sqlite::Error> rewrite_column(sqlite::Connection& connection, std::string_view table,
                                                  std::string_view column, StampRewrite& rewrite) {
  auto stamps = connection.query_rows(candidates_sql(table, column), {}, read_stamp);
  if (!stamps) return std::unexpected(std::move(stamps.error()));
  // OR IGNORE turns a clash with a unique key into a count of 0 rows instead of an error, which
  // the loop below relies on.
  const std::string update = fmt::format("UPDATE OR IGNORE {} SET {} = ?1 WHERE rowid = ?2", table, column);
  const std::string remove = fmt::format("DELETE FROM {} WHERE rowid = ?1", table);
  for (const Stamp& stamp : *stamps) {
    const std::string spelled = time::stored_rfc3339_spelling(stamp.text);
    // Also passes over text that is no date-time, which comes back unchanged.
    if (spelled == stamp.text) continue;
    const sqlite::Param update_params[] = {spelled, stamp.rowid};
    auto updated = connection.execute(update, sqlite::Params(update_params));
    if (!updated) return std::unexpected(std::move(updated.error()));
    if (*updated == 1) {
      ++rewrite.rewritten;
      continue;
    }
    // The record is stored in the stored spelling too: that row stays.
    const sqlite::Param remove_params[] = {stamp.rowid};
    auto removed = connection.execute(remove, sqlite::Params(remove_params));
    if (!removed) return std::unexpected(std::move(removed.error()));
    rewrite.duplicates_removed += *removed;
  }
  return {};
}

std::expected<void, sqlite::Error> rewrite_table(sqlite::Connection& connection, const StampedTable& stamped,
                                                 StampRewrite& rewrite) {
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  for (const std::string_view column : stamped.columns) {
    if (auto rewritten = rewrite_column(connection, stamped.table, column, rewrite); !rewritten) return rewritten;
  }
  // Not reached after an error in a column. The counts added until then do no harm, since
  // rewrite_on answers the error in place of the counter.
  return transaction->commit();
}

std::expected<std::optional<StampRewrite>, sqlite::Error> rewrite_on(sqlite::Connection& connection) {
  const auto done = is_marked_done(connection, stamp_spellings_rewritten_key);
  if (!done) return std::unexpected(done.error());
  if (*done) return std::nullopt;
  StampRewrite rewrite;
  for (const StampedTable& stamped : stamped_tables()) {
    if (auto rewritten = rewrite_table(connection, stamped, rewrite); !rewritten) {
      return std::unexpected(std::move(rewritten.error()));
    }
  }
  // Outside the tables' transactions: if this fails, the rewritten tables stay as they are and the
  // next start merely goes over them again.
  if (auto marked = mark_done(connection, stamp_spellings_rewritten_key); !marked) {
    return std::unexpected(std::move(marked.error()));
  }
  return rewrite;
}

}  // namespace

std::expected<std::optional<StampRewrite>, sqlite::Error> rewrite_stamp_spellings(db::Database& database) {
  return database.with_connection(rewrite_on);
}

}  // namespace quillon::app
