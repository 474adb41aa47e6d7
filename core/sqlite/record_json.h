#pragma once
// Query rows written as JSON straight from the statement, for lists too long to hold as records
// first: a row becomes the text that json::write gives (compact) for the record read_record reads
// from it, and fails with the error that read gives. No record is built and no text copied on the
// way.
//
// The table's fields must each be a text, a 64-bit integer or a double, or a std::optional of one,
// with its type's own codec and always written; a table with any other field fails every row with
// an error naming that field.
//
//   auto text = sqlite::RecordJson(DdsTransactionRow::json_table()).list(*statement, count);  // "[{...},...]"

#include <expected>
#include <string>
#include <vector>

#include "core/json/record_table.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"
#include "core/sqlite/statement.h"

namespace quillon::sqlite {

class RecordJson {
 public:
  explicit RecordJson(const json::RecordTable& table);

  // Appends the row as one object to `out`; after a failure `out` holds part of it.
  std::expected<void, Error> append(std::string& out, const Row& row) const;

  // Steps the statement to its end and writes its rows as one array, the text json::write gives for
  // the list of their records; the first row that fails, or a failed step, fails the whole list.
  // `most_rows`, the most rows the statement may give (a table's count), lets a long list take its
  // room once instead of growing by copies; more rows are still written.
  std::expected<std::string, Error> list(Statement& statement, std::size_t most_rows) const;

 private:
  enum class Scalar { text, integer, real, unsupported };
  struct Column {
    std::string_view key;
    std::string opening;  // what comes before the value: the brace or comma and the quoted key
    Scalar scalar;
    bool nullable;
  };

  const json::RecordTable& table_;
  std::vector<Column> columns_;
};

}  // namespace quillon::sqlite
