#pragma once
// The finance report of the full synchronisation written as it is read: each batch of rows is
// mapped and written at once, so that no more than a batch lives decoded, and the order days of the
// sales are gathered and rewritten from the stored report once the report ends (order_days.h), so
// that an order day keeps the sales of every run.
//
// A line without `rrd_id` is not written (raw_to_db_mapper.h); the report's end names how many, and
// the run counts the lines that did not read. Neither loses the report's day: the same answer again
// could not mend them. A failed write is a warning line, and the set goes to the run's losses;
// the run goes on. After a failed finance write the rest of the report's rows are not written, as
// when the whole report was one write.

#include <cstddef>
#include <set>
#include <span>
#include <string>

#include "app/db/database.h"
#include "app/sync_contract/run_losses.h"
#include "core/time/calendar_day.h"
#include "market/wb/finance/finance_report.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

class FinanceWriter final : public market::FinanceRowSink {
 public:
  // `report_day`: the day the report is asked for, which a failed write loses.
  FinanceWriter(const webview::AppHandle& app, db::Database& database, app::RunLosses& losses,
                time::CalendarDay report_day)
      : app_(app), database_(database), losses_(losses), report_day_(report_day) {}

  void leave_out(std::span<const json::LeftOutElement> rows) override;
  void begin_page(std::size_t rows) override;
  void take(std::span<const market::WBDetailReportItem> rows) override;

  // The report ended, whole or broken off: names the lines left out for want of `rrd_id`, then
  // rewrites the order days of the sales written, day by day.
  void write_orders();

  // The finance rows handed over so far.
  std::size_t rows_taken() const { return rows_taken_; }

 private:
  const webview::AppHandle& app_;
  db::Database& database_;
  app::RunLosses& losses_;
  time::CalendarDay report_day_;
  std::size_t rows_taken_ = 0;
  std::size_t pending_without_key_ = 0;  // of the report being read
  bool finance_write_failed_ = false;
  std::set<std::string> order_days_;
};

}  // namespace quillon::sync
