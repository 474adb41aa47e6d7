#pragma once
// A scalar SQL function of one connection, for as long as the object lives, that hands its
// arguments to a visit and answers one of them as it is, the one the visit names. A statement
// tells its caller of the rows it touches through such a function, standing in its SQL where the
// row's columns are at hand, as an upsert's replaced value in its SET. The visit runs inside the
// statement's step and must not use the connection. A connection holds one function of a name at
// a time; a second is refused until the first ends. A function that ends while a statement of the
// connection runs stays callable by it (SQLite keeps it until no statement runs).
//
// A function may fail a statement midway, so a statement of many rows that calls one keeps a
// statement journal of every page it changes: a deletion of many rows is better told of through
// the pre-update hook (row_changes.h).

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/value_view.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace quillon::sqlite {

class NotingFunction {
 public:
  // Answers the position of the argument the function answers.
  using Visit = std::function<std::size_t(std::span<const ValueView>)>;
  static constexpr int most_arguments = 8;

  // A function of 1 to most_arguments arguments.
  static std::expected<NotingFunction, Error> create(Connection& connection, std::string name, int arguments,
                                                     Visit visit);

  NotingFunction(NotingFunction&& other) noexcept = default;
  NotingFunction& operator=(NotingFunction&&) = delete;
  NotingFunction(const NotingFunction&) = delete;
  NotingFunction& operator=(const NotingFunction&) = delete;
  // Removes the function from the connection.
  ~NotingFunction();

 private:
  struct State {
    sqlite3* db = nullptr;
    std::string name;
    int arguments = 0;
    Visit visit;
  };

  explicit NotingFunction(std::unique_ptr<State> state) : state_(std::move(state)) {}
  static void call(sqlite3_context* context, int count, sqlite3_value** values);

  std::unique_ptr<State> state_;  // the function's user data; null once moved from
};

}  // namespace quillon::sqlite
