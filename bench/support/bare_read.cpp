/*
 * Runs queries directly on SQLite and pulls every column out, so that a benchmark pays for the
 * full read. All three entry points prepare a statement, step it to the end and finalize it. Two
 * of them hand rows to a shared reader, which copies texts into a vector and passes numbers to
 * DoNotOptimize, so the compiler cannot drop the work.
 */
#include "bench/support/bare_read.h"

#include <benchmark/benchmark.h>

namespace quillon::bench {
namespace {

// SQLITE_TRANSIENT makes SQLite copy the text, so the statement does not depend on how long the
// parameter lives.
void bind(sqlite3_stmt* statement, int place, const BareParam& param) {
  if (const auto* number = std::get_if<std::int64_t>(&param)) {
    sqlite3_bind_int64(statement, place, *number);
  } else {
    const std::string& text = std::get<std::string>(param);
    sqlite3_bind_text(statement, place, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

// `sql` prepared with `params` bound to ?1, ?2, …
sqlite3_stmt* prepared(sqlite3* bare, std::string_view sql, const std::vector<BareParam>& params) {
  // The caller owns the statement and must finalize it.
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  for (std::size_t i = 0; i < params.size(); ++i) bind(statement, static_cast<int>(i) + 1, params[i]);
  return statement;
}

// Steps `statement` to its end and takes every column as its stored type, texts copied into `texts`.
std::size_t read_rows(sqlite3_stmt* statement, std::vector<std::string>& texts) {
  // Appends to `texts` without clearing it, so repeated calls gather the texts of all rows.
  std::size_t rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      switch (sqlite3_column_type(statement, column)) {
        case SQLITE_TEXT:
          texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
          break;
        case SQLITE_INTEGER:
          benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
          break;
        // Floats land here, as do NULL, which reads as 0.0, and blobs, which are converted.
        default:
          benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
      }
    }
  }
  return rows;
}

}  // namespace

std::size_t bare_read(sqlite3* bare, std::string_view sql, const std::vector<BareParam>& params) {
  sqlite3_stmt* statement = prepared(bare, sql, params);
  std::vector<std::string> texts;
  const std::size_t rows = read_rows(statement, texts);
  sqlite3_finalize(statement);
  // Makes the collected texts count as used; otherwise the copies could be optimized away.
  benchmark::DoNotOptimize(texts);
  return rows;
}

std::vector<std::int64_t> bare_keys(sqlite3* bare, std::string_view sql, const std::vector<BareParam>& params) {
  sqlite3_stmt* statement = prepared(bare, sql, params);
  std::vector<std::int64_t> keys;
  while (sqlite3_step(statement) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(statement, 0));
  sqlite3_finalize(statement);
  return keys;
}

std::size_t bare_read_each(sqlite3* bare, std::string_view sql, const std::vector<std::int64_t>& keys) {
  // One read transaction for all, as one statement has: otherwise every key would open its own.
  sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
  // Prepared with ?1 still unbound; the loop supplies it for each key.
  sqlite3_stmt* statement = prepared(bare, sql, {});
  std::vector<std::string> texts;
  std::size_t rows = 0;
  for (const std::int64_t key : keys) {
    sqlite3_bind_int64(statement, 1, key);
    rows += read_rows(statement, texts);
    // Needed before the next bind, which SQLite rejects on a statement that is still stepped.
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
  benchmark::DoNotOptimize(texts);
  return rows;
}

}  // namespace quillon::bench
