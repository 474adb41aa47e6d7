#pragma once
// The finance report of the full synchronisation written as it is read: each batch of rows is
// mapped and written at once, so that no more than a batch lives decoded, and the order days of the
// sales are gathered and rewritten from the stored report once the report ends (order_days.h), so
// that an order day keeps the sales of every run.
//
// A line without `rrd_id` is not written (raw_to_db_mapper.h); the report's end names how many. A
// failed write is a warning line and the run goes on; after a failed finance write the rest of the
// report's rows are not written, as when the whole report was one write.

#include <cstddef>
#include <set>
#include <span>
#include <string>

#include "app/db/database.h"
#include "market/wb/finance/finance_report.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

class FinanceWriter final : public market::FinanceRowSink {
 public:
  FinanceWriter(const webview::AppHandle& app, db::Database& database) : app_(app), database_(database) {}

  void begin_page(std::size_t rows) override;
  void take(std::span<const market::WBDetailReportItem> rows) override;

  // The report ended, whole or broken off: names the lines left out for want of `rrd_id`, then
  // rewrites the order days of the sales written, day by day.
  void write_orders();

  // The finance rows handed over so far.
  std::size_t rows_taken() const { return rows_taken_; }
  // The lines of the ended reports left out for want of `rrd_id`.
  std::size_t lines_without_key() const { return lines_without_key_; }

 private:
  const webview::AppHandle& app_;
  db::Database& database_;
  std::size_t rows_taken_ = 0;
  std::size_t pending_without_key_ = 0;  // of the report being read
  std::size_t lines_without_key_ = 0;
  bool finance_write_failed_ = false;
  std::set<std::string> order_days_;
};

}  // namespace quillon::app
