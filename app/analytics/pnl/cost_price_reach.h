#pragma once
// Which days of the profit and loss a change of cost prices reaches. The materialisation takes, for
// a product's sale day, the last cost dated on or before it (plain text order, the supply batch not
// read), and the product's earliest cost where none qualifies or the one in force is 0. So between
// two histories of a product that agree in their first n entries, the days before the (n+1)-th
// entry's date keep their cost, unless n is 0: a changed earliest entry reaches every day.

#include <expected>
#include <optional>
#include <string>

#include "app/analytics/reads/realtime_inputs.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::app {

// The first day whose unit cost may differ between the two histories: "" for every day, none when
// every product's history is the same.
std::optional<std::string> cost_change_reach(const CostPriceHistory& before, const CostPriceHistory& after);

// Keeps in `kept` the earlier of it and `day` (day texts, or "" for every day); none leaves it.
void keep_earlier_day(std::optional<std::string>& kept, std::optional<std::string> day);

// The cost history exactly as the materialisation reads it, on a connection whose lock the caller holds.
std::expected<CostPriceHistory, sqlite::Error> read_pnl_cost_history(sqlite::Connection& connection);

}  // namespace quillon::app
