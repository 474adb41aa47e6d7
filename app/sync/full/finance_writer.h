#pragma once
// The finance report of the full synchronisation written as it is read: each batch of rows is
// mapped and written at once, so that no more than a batch lives decoded, and the sale lines'
// orders are gathered by day and written once the report came whole (a day's orders replace the
// stored ones, so a broken report writes none).
//
// A failed write is a warning line and the run goes on; after a failed finance write the rest of
// the report's rows are not written, as when the whole report was one write.

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/analytics/store/order_writers.h"
#include "app/db/database.h"
#include "market/wb/finance/finance_report.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

class FinanceWriter final : public market::FinanceRowSink {
 public:
  FinanceWriter(const webview::AppHandle& app, db::Database& database) : app_(app), database_(database) {}

  void begin_page(std::size_t rows) override;
  void take(std::span<const market::WBDetailReportItem> rows) override;

  // The report is complete: writes the gathered orders, day by day.
  void write_orders();
  // The report broke off: its orders are dropped.
  void drop_orders() { orders_by_day_.clear(); }

  // The finance rows handed over so far.
  std::size_t rows_taken() const { return rows_taken_; }

 private:
  const webview::AppHandle& app_;
  db::Database& database_;
  std::size_t rows_taken_ = 0;
  bool finance_write_failed_ = false;
  std::unordered_map<std::string, std::vector<OrderRow>> orders_by_day_;
};

}  // namespace quillon::app
