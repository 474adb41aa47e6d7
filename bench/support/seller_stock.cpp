/*
 * Keeps a flat array of stock cells, one for a product's size in one office, and moves units
 * between the shelf, the way to buyers and supplies. take() sends a unit out and records the
 * order; note_buyout() or bring_back() later ends that journey, and take_return() belongs after a
 * buyout. Flows go into both a day bucket and a running window sum, which must change together.
 * end_day() then closes the day, after which window() already lacks its oldest day.
 */
#include "bench/support/seller_stock.h"

#include <algorithm>
#include <cmath>

namespace quillon::bench {
namespace {

constexpr double days_of_stock_supplied = 35;
constexpr double days_of_stock_before_supply = 12;

}  // namespace

void StockFlow::add(const StockFlow& other) {
  orders += other.orders;
  orders_sum += other.orders_sum;
  buyouts += other.buyouts;
  buyout_sum += other.buyout_sum;
  lost += other.lost;
}

SellerStock::SellerStock(const SellerCatalog& catalog, std::mt19937_64& random) : catalog_(catalog), random_(random) {
  for (const SellerProduct& product : catalog.products) {
    first_cell_.push_back(cells_.size());
    const std::size_t count = product.sizes.size() * product.offices.size();
    // The floor of 1 keeps the divisor from zero for a product without sizes or offices, which
    // gets no cells.
    const double demand = product.orders_per_day / static_cast<double>(std::max<std::size_t>(count, 1));
    for (std::size_t i = 0; i < count; ++i) {
      Cell fresh;
      fresh.daily_demand = demand;
      // At 2 orders a day a cell opens with 70 + 2 = 72 units; the extra 2 give even a cell
      // without demand something to sell.
      fresh.units = static_cast<std::int64_t>(std::ceil(days_of_stock_supplied * demand)) + 2;
      cells_.push_back(fresh);
    }
  }
}

SellerStock::Cell& SellerStock::cell(std::size_t product, std::size_t size, std::size_t slot) {
  // Cells run size by size, then office by office: with 3 offices, size 2 in slot 1 is the
  // product's cell 7, counted from 0.
  return cells_[first_cell_[product] + size * catalog_.products[product].offices.size() + slot];
}

const SellerStock::Cell& SellerStock::cell(std::size_t product, std::size_t size, std::size_t slot) const {
  return cells_[first_cell_[product] + size * catalog_.products[product].offices.size() + slot];
}

std::optional<std::size_t> SellerStock::slot_of(std::size_t product, std::size_t office) const {
  const auto& offices = catalog_.products[product].offices;
  const auto found = std::ranges::find(offices, office);
  if (found == offices.end()) return std::nullopt;
  return static_cast<std::size_t>(found - offices.begin());
}

std::optional<std::size_t> SellerStock::take(std::size_t product, std::size_t size, std::string_view district,
                                             double paid) {
  const auto& offices = catalog_.products[product].offices;
  std::optional<std::size_t> chosen;
  for (std::size_t slot = 0; slot < offices.size() && !chosen; ++slot) {
    if (seller_offices()[offices[slot]].district == district && cell(product, size, slot).units > 0) chosen = slot;
  }
  // Here the first slot with a unit wins, so the order of the product's offices sets the
  // preference.
  for (std::size_t slot = 0; slot < offices.size() && !chosen; ++slot) {
    if (cell(product, size, slot).units > 0) chosen = slot;
  }
  if (!chosen) {
    // A lost order is booked on slot 0 whatever the district, so that the product's sum counts it
    // once.
    Cell& first = cell(product, size, 0);
    ++first.days[static_cast<std::size_t>(today_ % stock_window_days)].lost;
    ++first.window.lost;
    return std::nullopt;
  }
  Cell& taken = cell(product, size, *chosen);
  --taken.units;
  ++taken.on_the_way;
  StockFlow& day = taken.days[static_cast<std::size_t>(today_ % stock_window_days)];
  ++day.orders;
  day.orders_sum += paid;
  ++taken.window.orders;
  taken.window.orders_sum += paid;
  return offices[*chosen];
}

void SellerStock::note_buyout(std::size_t product, std::size_t size, std::size_t office, double paid) {
  const auto slot = slot_of(product, office);
  if (!slot) return;
  Cell& sold = cell(product, size, *slot);
  // take() already lowered the units, so only the way to buyers shrinks. The buyout counts on
  // today's bucket, not on the day of its order.
  --sold.on_the_way;
  StockFlow& day = sold.days[static_cast<std::size_t>(today_ % stock_window_days)];
  ++day.buyouts;
  day.buyout_sum += paid;
  ++sold.window.buyouts;
  sold.window.buyout_sum += paid;
}

void SellerStock::bring_back(std::size_t product, std::size_t size, std::size_t office) {
  const auto slot = slot_of(product, office);
  if (!slot) return;
  Cell& back = cell(product, size, *slot);
  // The order stays in the window's counts; only the unit moves.
  --back.on_the_way;
  ++back.units;
}

void SellerStock::take_return(std::size_t product, std::size_t size, std::size_t office) {
  // note_buyout() already took this unit off the way, so on_the_way must stay as it is.
  if (const auto slot = slot_of(product, office)) ++cell(product, size, *slot).units;
}

void SellerStock::supply(Cell& low) {
  if (low.incoming > 0) {
    if (--low.arrives_in <= 0) {
      low.units += low.incoming;
      low.incoming = 0;
    }
    return;
  }
  // At 2 orders a day the mark is 12 * 2 + 1 = 25: a cell with 24 units orders 70 + 3 - 24 = 49.
  // Ordering only below the mark keeps `incoming` above zero, which is how the next call knows
  // that a supply is under way.
  if (static_cast<double>(low.units) >= days_of_stock_before_supply * low.daily_demand + 1) return;
  low.incoming = static_cast<std::int64_t>(std::ceil(days_of_stock_supplied * low.daily_demand)) + 3 - low.units;
  // The countdown starts at the next end_day(), so a supply takes 5 to 9 of them, or 17 to 21 when
  // late.
  low.arrives_in = 5 + static_cast<int>(random_() % 5);
  // One supply in 25 comes late, and the cell may run out meanwhile.
  if (random_() % 25 == 0) low.arrives_in += 12;
}

void SellerStock::end_day() {
  const auto today = static_cast<std::size_t>(today_ % stock_window_days);
  ++today_;
  const auto next = static_cast<std::size_t>(today_ % stock_window_days);
  for (Cell& each : cells_) {
    // Demand follows sales slowly: 2.0 with 4 orders today becomes 1.9 + 0.2 = 2.1. Lost orders do
    // not raise it.
    each.daily_demand = 0.95 * each.daily_demand + 0.05 * static_cast<double>(each.days[today].orders);
    supply(each);
    // The new day's bucket still holds the day 14 days back; it leaves the window sum before it is
    // cleared for reuse.
    StockFlow& leaving = each.days[next];
    each.window.orders -= leaving.orders;
    each.window.orders_sum -= leaving.orders_sum;
    each.window.buyouts -= leaving.buyouts;
    each.window.buyout_sum -= leaving.buyout_sum;
    each.window.lost -= leaving.lost;
    leaving = {};
  }
}

std::int64_t SellerStock::units(std::size_t product, std::size_t size, std::size_t slot) const {
  return cell(product, size, slot).units;
}

const StockFlow& SellerStock::window(std::size_t product, std::size_t size, std::size_t slot) const {
  return cell(product, size, slot).window;
}

std::int64_t SellerStock::to_client(std::size_t product, std::size_t size, std::size_t slot) const {
  return cell(product, size, slot).on_the_way;
}

std::int64_t SellerStock::product_units(std::size_t product) const {
  std::int64_t total = 0;
  const std::size_t count = catalog_.products[product].sizes.size() * catalog_.products[product].offices.size();
  for (std::size_t i = 0; i < count; ++i) total += cells_[first_cell_[product] + i].units;
  return total;
}

StockFlow SellerStock::product_window(std::size_t product) const {
  StockFlow total;
  const std::size_t count = catalog_.products[product].sizes.size() * catalog_.products[product].offices.size();
  for (std::size_t i = 0; i < count; ++i) total.add(cells_[first_cell_[product] + i].window);
  return total;
}

}  // namespace quillon::bench
