#pragma once
// The generated seller's advertising: its advertised products in campaigns of one to four, each
// campaign running in stretches of days; on a running day each product of it has its statistics on
// the site and the two apps in `campaign_stats` (its clicks, spend and the orders they brought, never
// more than a share of the product's orders that day), and the day's whole spend is the account's
// metric row, as the advertising synchronisation writes them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

#include "bench/support/seller_fill.h"
#include "bench/support/seller_trade.h"
#include "bench/support/table_insert.h"
#include "core/sqlite/error.h"

namespace quillon::bench {

class SellerAdverts {
 public:
  explicit SellerAdverts(SellerFill& fill);

  void advertise(std::size_t day, const std::vector<ProductDay>& products);
  std::expected<void, sqlite::Error> finish() const;

  // The campaigns' ids, for the tests of the generator.
  static std::int64_t campaign_id(std::size_t campaign) { return 24'000'000 + static_cast<std::int64_t>(campaign) * 13; }

 private:
  struct Campaign {
    std::vector<std::size_t> products;
    bool running = true;
    double cost_per_click = 0;
  };

  SellerFill& fill_;
  std::vector<Campaign> campaigns_;
  TableInsert stats_;
  TableInsert metrics_;
};

}  // namespace quillon::bench
