#pragma once
// The generated seller's daily reports of a day's trade, each made into rows by the application's own
// mapping, as its synchronisations do: the stocks report by product (`stocks_products`, and the
// metric rows of orders, turnover and the day's plan), the stock by size and office of the office
// stock run (`stocks_sizes_offices`, the last 14 days dated the day), the sales funnel (`analytics`)
// and the paid storage by product (its metric rows).

#include <cstddef>
#include <expected>
#include <vector>

#include "app/analytics/reads/logistics_queries.h"
#include "bench/support/seller_fill.h"
#include "bench/support/seller_stock.h"
#include "bench/support/seller_trade.h"
#include "bench/support/table_insert.h"
#include "core/sqlite/error.h"
#include "market/wb/sync/wb_sync_data.h"

namespace quillon::bench {

class SellerReports {
 public:
  // `plans` the seller's plan values (seller_records.h): the stock report names the day's.
  SellerReports(SellerFill& fill, const SellerStock& stock, const std::vector<market::SyncPlanValue>& plans);

  // The reports of day `day`, after its trade.
  void report(std::size_t day, const std::vector<ProductDay>& products);
  std::expected<void, sqlite::Error> finish() const;

 private:
  std::vector<market::StockProductData> stock_products(std::size_t day, const std::vector<ProductDay>& products) const;
  void write_office_stock(std::size_t day);
  void write_funnel(std::size_t day, const std::vector<ProductDay>& products);

  SellerFill& fill_;
  const SellerStock& stock_;
  const std::vector<market::SyncPlanValue>& plans_;
  analytics::SkuNames names_;
  TableInsert stocks_products_;
  TableInsert metrics_;
  TableInsert office_stock_;
  TableInsert funnel_;
};

}  // namespace quillon::bench
