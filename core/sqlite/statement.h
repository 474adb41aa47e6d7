#pragma once
// One compiled statement, finalised when it goes out of scope. Statements live only as long as the
// operation that prepared them: the connection keeps no cache of compiled statements.

#include <cstdint>
#include <expected>

#include "core/sqlite/error.h"
#include "core/sqlite/param.h"
#include "core/sqlite/row.h"

struct sqlite3_stmt;

namespace quillon::sqlite {

class Statement {
 public:
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Resets the statement and binds `params` to ?1, ?2, ... in order; their number must be the
  // statement's parameter count.
  std::expected<void, Error> bind(Params params);

  // Advances to the next row: true when one is ready (read it with row()), false when done.
  std::expected<bool, Error> step();

  // Steps to the end, ignoring rows.
  std::expected<void, Error> run();

  Row row() const { return Row(statement_); }

 private:
  std::expected<void, Error> bind_one(int position, const Param& param);

  sqlite3_stmt* statement_;
};

}  // namespace quillon::sqlite
