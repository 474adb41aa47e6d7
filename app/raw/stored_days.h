#pragma once
// The days a class's table holds for a seller: the distinct first ten characters of its day column
// among the texts of at least ten characters. They are found by the column's index one day at a
// time, a seek per day, so that counting them costs the days a table holds, not its rows.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "app/raw/day_replacement.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::raw {

// Hands every stored day of `days` of the seller to `visit`, in ascending order, each once.
std::expected<void, sqlite::Error> visit_stored_days(sqlite::Connection& connection, const DayColumn& days,
                                                     std::int64_t seller_id,
                                                     const std::function<void(const std::string&)>& visit);

// The statement that finds the seller's first day text after ?2 (for its query plan's test).
std::string next_stored_text_sql(const DayColumn& days);

}  // namespace quillon::raw
