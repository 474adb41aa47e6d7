#pragma once
// How a rebuild replaces a class's rows day by day: a day of the class's table is emptied of the
// seller's rows the first time a row of that day is about to be written, and then takes the rows of
// every stored answer that has it. Days that no answer brings keep their rows, whichever run wrote
// them, and so do the kept days (those a stored answer that did not read asked for): they are never
// emptied and take no row. A day is the first ten bytes of the table's day column; a row whose
// column has no such day is written without emptying anything. Everything runs in the caller's
// transaction.

#include <cstdint>
#include <expected>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/raw/raw_to_db_mapper.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

namespace quillon::raw {

// The column that dates a class's rows. Without a table the class deletes nothing: its writer
// updates the rows of the keys it is given and keeps every other row. `returning` names columns of
// the deleted rows that the caller sees.
struct DayColumn {
  std::string_view table;
  std::string_view column;
  std::string_view returning;
};

using DeletedRow = std::function<std::expected<void, sqlite::Error>(const sqlite::Row&)>;

// The days a stored answer's request asked for, compared as day texts: from `first` to `last`,
// both included, or every day for a request that named none.
struct AskedDays {
  std::string first;
  std::string last;
  bool every_day = false;

  bool contains(std::string_view day) const { return every_day || (first <= day && day <= last); }
  bool operator==(const AskedDays&) const = default;
};

class DayReplacement {
 public:
  explicit DayReplacement(DayColumn column, std::vector<AskedDays> kept = {})
      : column_(column), kept_(std::move(kept)) {}

  // Whether `day` is one of the kept days.
  bool keeps(std::string_view day) const;

  // Lets go of the rows of the kept days, each row's day the day part of `day_of(row)`.
  template <class Row, class DayOf>
  void drop_rows_of_kept_days(std::vector<Row>& rows, DayOf day_of) const {
    if (kept_.empty()) return;
    std::erase_if(rows, [&](const Row& row) {
      const auto day = day_part(day_of(row));
      return day && keeps(*day);
    });
  }

  // Empties the days among `days` not emptied yet but the kept ones; `deleted`, when given, sees
  // the `returning` columns of each deleted row.
  std::expected<void, sqlite::Error> empty(sqlite::Connection& connection, std::int64_t seller,
                                           const std::set<std::string>& days, const DeletedRow& deleted = {});

  // Empties the days of `rows` as `empty` does, each row's day the day part of `day_of(row)`.
  template <class Row, class DayOf>
  std::expected<void, sqlite::Error> empty_days_of(sqlite::Connection& connection, std::int64_t seller,
                                                   std::span<const Row> rows, DayOf day_of,
                                                   const DeletedRow& deleted = {}) {
    std::set<std::string> days;
    for (const Row& row : rows) {
      if (const auto day = day_part(day_of(row))) days.emplace(*day);
    }
    return empty(connection, seller, days, deleted);
  }

  // Counts a day that the class's writer emptied itself.
  void note(std::string day) { emptied_.insert(std::move(day)); }

  // The days emptied so far.
  const std::set<std::string>& days() const { return emptied_; }

 private:
  DayColumn column_;
  std::vector<AskedDays> kept_;
  std::set<std::string> emptied_;
};

}  // namespace quillon::raw
