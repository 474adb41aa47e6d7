#pragma once
// The sales funnel of a period from the funnel rows (`analytics`, each business day as it stood at
// its latest fetch, analytics_values.h): the counts per business day of one funnel period
// ("selected" for the asked period, "past" for the marketplace's comparison period) of every
// product, or of one, and the totals with their conversions. Every product's come from the sums
// kept of the rows (app/db/schema/funnel_sums_tables.h), or from the rows where a vault has none
// yet; one product's from its rows.
//
// Runs on a connection whose lock the caller holds.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"

namespace quillon::analytics {

struct FunnelCounts {
  double views = 0;     // "OpenCount"
  double cart = 0;      // "CartCount"
  double orders = 0;    // "OrderCount"
  double buyouts = 0;   // "BuyoutCount"
  double wishlist = 0;  // "AddToWishlist"
  double cancels = 0;   // "CancelCount"
};

struct FunnelDay {
  std::string date;
  FunnelCounts counts;
};

// The business days of the period that have a row of `period`, in order.
std::expected<std::vector<FunnelDay>, sqlite::Error> read_funnel_days(sqlite::Connection& connection,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::string_view period,
                                                                      std::optional<std::int64_t> product);

// The counts with the conversions in percent (each 0 when what it divides by is 0): view→cart,
// cart→order, order→buyout and views→buyouts.
struct FunnelTotals {
  double views = 0;
  double cart = 0;
  double orders = 0;
  double buyouts = 0;
  double wishlist = 0;
  double cancels = 0;
  double view_to_cart = 0;
  double cart_to_order = 0;
  double order_to_buyout = 0;
  double total = 0;

  static const json::RecordTable& json_table();
};

// The totals of the days, their buyouts replaced by `buyouts` (the period's total of "выкупы_шт").
FunnelTotals funnel_totals(const std::vector<FunnelDay>& days, double buyouts);

}  // namespace quillon::analytics
