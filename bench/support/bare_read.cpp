#include "bench/support/bare_read.h"

#include <benchmark/benchmark.h>

namespace quillon::bench {
namespace {

void bind(sqlite3_stmt* statement, int place, const BareParam& param) {
  if (const auto* number = std::get_if<std::int64_t>(&param)) {
    sqlite3_bind_int64(statement, place, *number);
  } else {
    const std::string& text = std::get<std::string>(param);
    sqlite3_bind_text(statement, place, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
}

}  // namespace

std::size_t bare_read(sqlite3* bare, std::string_view sql, const std::vector<BareParam>& params) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(bare, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  for (std::size_t i = 0; i < params.size(); ++i) bind(statement, static_cast<int>(i) + 1, params[i]);
  std::size_t rows = 0;
  std::vector<std::string> texts;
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
        default:
          benchmark::DoNotOptimize(sqlite3_column_double(statement, column));
      }
    }
  }
  sqlite3_finalize(statement);
  benchmark::DoNotOptimize(texts);
  return rows;
}

}  // namespace quillon::bench
