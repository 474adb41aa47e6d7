#pragma once
// Which days of the profit and loss a change of cost prices reaches, product by product. The
// materialisation takes, for a product's sale day, the last cost dated on or before it (plain text
// order, the supply batch not read), and the product's earliest cost where none qualifies or the one
// in force is 0. So between two histories of a product that agree in their first n entries, the days
// before the (n+1)-th entry's date keep their cost, unless n is 0: a changed earliest entry reaches
// every day. Only that product's own rows change: its cost enters no other product's figures nor
// the account-level rows.

#include <cstdint>
#include <expected>
#include <map>
#include <string>

#include "app/analytics/reads/realtime_inputs.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

// What a change asks to be written again: each product from the first day its unit cost may differ
// ("" for every day), or, when what changed is not known, every product of every day.
struct CostPriceReach {
  std::map<std::int64_t, std::string> products;
  bool every_product = false;

  bool empty() const { return products.empty() && !every_product; }
  // Takes in `other`, each product from the earlier of its two days.
  void merge(const CostPriceReach& other);
  // What this asks for beyond `done`, a recompute that read the cost history after this was asked
  // for: the products `done` did not write from their day or earlier.
  CostPriceReach without(const CostPriceReach& done) const;
  bool operator==(const CostPriceReach&) const = default;
};

// The products whose history differs between the two, each from the first day it reaches.
CostPriceReach cost_change_reach(const CostPriceHistory& before, const CostPriceHistory& after);

// The cost history exactly as the materialisation reads it, on a connection whose lock the caller holds.
std::expected<CostPriceHistory, sqlite::Error> read_pnl_cost_history(sqlite::Connection& connection);

}  // namespace quillon::analytics
