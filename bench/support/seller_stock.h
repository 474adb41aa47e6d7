#pragma once
// The generated seller's stock by product, size and office, day by day: the office an order ships
// from (one of the buyer's district that holds the size, else the largest that does, else the
// order is lost), what a refusal or a return brings back, and the supplies that fill an office up
// again some days after its stock runs low (now and then late, so that products run out). Each
// cell keeps its figures of the last 14 days, as the stocks reports give them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "bench/support/seller_catalog.h"

namespace quillon::bench {

inline constexpr int stock_window_days = 14;

// One cell's figures over the window, or a day's.
struct StockFlow {
  std::int64_t orders = 0;
  double orders_sum = 0;
  std::int64_t buyouts = 0;
  double buyout_sum = 0;
  std::int64_t lost = 0;

  void add(const StockFlow& other);
};

class SellerStock {
 public:
  SellerStock(const SellerCatalog& catalog, std::mt19937_64& random);

  // The office (an index of seller_offices()) that ships an order of `size` paid `paid`, its unit
  // taken from the stock; none when no office of the product holds the size.
  std::optional<std::size_t> take(std::size_t product, std::size_t size, std::string_view district, double paid);
  // A unit bought out, counted on the office it shipped from.
  void note_buyout(std::size_t product, std::size_t size, std::size_t office, double paid);
  // A unit cancelled or refused on its way, back in its office.
  void bring_back(std::size_t product, std::size_t size, std::size_t office);
  // A unit bought out and returned later, back in its office.
  void take_return(std::size_t product, std::size_t size, std::size_t office);

  // After a day's orders: what arrives comes in, low cells order more, the window moves on.
  void end_day();

  std::int64_t units(std::size_t product, std::size_t size, std::size_t slot) const;
  // Over the window; `slot` indexes the product's offices.
  const StockFlow& window(std::size_t product, std::size_t size, std::size_t slot) const;
  // Units on their way to buyers: ordered and neither bought out nor back yet.
  std::int64_t to_client(std::size_t product, std::size_t size, std::size_t slot) const;
  // The product's units and flow summed over its sizes and offices.
  std::int64_t product_units(std::size_t product) const;
  StockFlow product_window(std::size_t product) const;

 private:
  struct Cell {
    std::int64_t units = 0;
    std::int64_t on_the_way = 0;  // to buyers
    std::int64_t incoming = 0;    // a supply under way
    int arrives_in = 0;           // days until it does
    double daily_demand = 0;      // what the cell's supplies are planned for
    std::array<StockFlow, stock_window_days> days{};
    StockFlow window;
  };

  Cell& cell(std::size_t product, std::size_t size, std::size_t slot);
  const Cell& cell(std::size_t product, std::size_t size, std::size_t slot) const;
  std::optional<std::size_t> slot_of(std::size_t product, std::size_t office) const;
  void supply(Cell& cell);

  const SellerCatalog& catalog_;
  std::mt19937_64& random_;
  std::vector<std::size_t> first_cell_;  // of each product: its sizes × offices follow
  std::vector<Cell> cells_;
  int today_ = 0;
};

}  // namespace quillon::bench
