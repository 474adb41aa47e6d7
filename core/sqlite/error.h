#pragma once
// The one error type of the SQLite layer. Callers branch on `kind`, never on the text; `message` is
// the display text that reaches logs and the interface.

#include <string>

struct sqlite3;

namespace quillon::sqlite {

enum class ErrorKind {
  sqlite,               // SQLite refused; `code` holds its extended result code
  no_rows,              // a single-row query found none
  invalid_column_type,  // a column's storage class does not fit the field (NULL included)
  out_of_range,         // an integer does not fit the field's width
  invalid_utf8,         // a text column that is not valid UTF-8
  column_count,         // a row whose columns do not match the record's fields in number
  parameter_count,      // the statement's parameters and the values given differ in number
  statement_count,      // a text given as one statement holds none or several
  invalid_path,         // a database path that is not valid UTF-8
  nul_in_path,          // a database path holding a NUL character
  lock_poisoned,        // a holder of the database lock ended abnormally
  lock_reentered,       // the thread holding the database lock asked for it again
};

struct Error {
  ErrorKind kind = ErrorKind::sqlite;
  int code = 0;
  std::string message;

  bool operator==(const Error&) const = default;
};

// SQLite's current error on `db`: its extended result code and message.
Error last_error(sqlite3* db);

Error no_rows_error();

}  // namespace quillon::sqlite
