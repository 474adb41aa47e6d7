#pragma once
// The plain INSERT of one table, prepared once for the many rows a generator writes: the columns
// named by a record's field table (a row record of the application's, whose keys are its table's
// columns, the first `count` of them) or by the caller. A failing row keeps its error and the rows
// after it are not written; `finish()` answers the first error, so that a generator writes its rows
// without a test after each and asks once at the end.

#include <algorithm>
#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json/record_table.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/record_params.h"

namespace quillon::bench {

class TableInsert {
 public:
  // Into the columns of `fields` (their first `count`).
  TableInsert(sqlite::Connection& connection, std::string_view table, const json::RecordTable& fields,
              std::size_t count = static_cast<std::size_t>(-1));
  // Into `columns`, a list as "a, b, c".
  TableInsert(sqlite::Connection& connection, std::string_view table, std::string_view columns);

  void add(sqlite::Params params);

  // A record of the field table the insert was made with.
  template <class Record>
  void add_record(const Record& record) {
    std::vector<sqlite::Param> params = sqlite::record_params(record);
    add(std::span<const sqlite::Param>(params).first(std::min(columns_, params.size())));
  }

  // The rows written since the insert was made.
  std::size_t rows() const { return rows_; }
  std::expected<void, sqlite::Error> finish() const;

 private:
  void prepare(sqlite::Connection& connection, std::string_view table, std::string_view columns);

  std::optional<sqlite::Statement> statement_;
  std::optional<sqlite::Error> error_;
  std::size_t columns_ = 0;
  std::size_t rows_ = 0;
};

}  // namespace quillon::bench
