#pragma once
// A scalar SQL function of one connection, for as long as the object lives, that hands its
// arguments to a visit and answers one of them as it is, the one the visit names. A statement
// tells its caller of the rows it touches through such a function, standing in its SQL where the
// row's columns are at hand: an upsert's replaced value in its SET, a deletion's rows in its WHERE.
// The visit runs inside the statement's step and must not use the connection. A connection holds
// one function of a name at a time; a second is refused until the first ends.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace quillon::sqlite {

// One argument's value as SQLite hands it; a text's bytes are valid during the visit only.
struct NotedValue {
  StorageClass storage = StorageClass::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view bytes;

  // A number as Row::get<double> reads one: a REAL, or an INTEGER as a real.
  std::optional<double> number() const;
};

class NotingFunction {
 public:
  // Answers the position of the argument the function answers.
  using Visit = std::function<std::size_t(std::span<const NotedValue>)>;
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
