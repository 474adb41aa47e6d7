#pragma once
// The generated seller's trade, one day at a time, written as the synchronisations leave it: each
// order a row of `orders_geo` (its srid, office and buyer's region); one in twenty cancelled at
// once; of the others each product's share bought out some days later — a sale and its delivery in
// `financial_reports` under the order's srid and office, and the sale's row of `orders` as the
// report's mapping makes it — and the rest refused, two delivery lines; one sale in fifty returned
// later, its return and its delivery back. Every Monday each product's storage of the week past is
// a line of the report too. What a day's orders and sales were per product stays for the stock
// report, the funnel and the adverts of that day (seller_reports.h, seller_adverts.h).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app/analytics/financial_report_row.h"
#include "bench/support/seller_fill.h"
#include "bench/support/seller_stock.h"
#include "bench/support/table_insert.h"
#include "core/sqlite/error.h"

namespace quillon::bench {

// A line of the week's realization report on `day` about `product`: its report, day and product
// filled in, the rest the caller's.
analytics::FinancialReportRow report_line(const std::string& day, const SellerProduct& product);

// One product's day.
struct ProductDay {
  std::int64_t orders = 0;
  double orders_sum = 0;
  std::int64_t cancels = 0;
  double cancel_sum = 0;
  std::int64_t buyouts = 0;
  double buyout_sum = 0;
  double storage = 0;  // roubles
};

class SellerTrade {
 public:
  SellerTrade(SellerFill& fill, SellerStock& stock);

  // The orders of day `day` (an index of the fill's days) and what comes that day of earlier ones.
  void trade(std::size_t day);
  // The last traded day's, per product.
  const std::vector<ProductDay>& products() const { return products_; }
  std::expected<void, sqlite::Error> finish() const;

 private:
  // An order on its way to its outcome.
  struct Order {
    std::uint32_t product;
    std::uint8_t size;
    std::uint8_t office;
    std::uint8_t region;
    enum class Outcome : std::uint8_t { sale, refusal, return_of_sale } outcome;
    std::uint32_t order_day;
    std::uint32_t order_second;
    double spp_percent;
    std::string srid;
  };

  void place_orders(std::size_t day, std::size_t product);
  void settle(std::size_t day, const Order& order);
  void charge_storage(std::size_t day);
  analytics::FinancialReportRow line(std::size_t day, const Order& order, const char* doc_type, const char* operation,
                                     const char* bonus_type);
  void priced(analytics::FinancialReportRow& row, const Order& order) const;
  void write(analytics::FinancialReportRow& row);
  std::string order_time(const Order& order) const;

  SellerFill& fill_;
  SellerStock& stock_;
  TableInsert orders_geo_;
  TableInsert reports_;
  TableInsert orders_;
  std::vector<std::vector<Order>> due_;  // by day
  std::vector<ProductDay> products_;
  std::vector<double> week_storage_;     // per product, since the last Monday
  std::vector<double> region_weights_;
  std::int64_t next_rrd_id_ = 2'000'000'000;
  std::uint64_t orders_placed_ = 0;
};

}  // namespace quillon::bench
