/*
 * Stores the finance report batch by batch while it is being read and remembers which order days
 * its sales touch. `take` maps and inserts a batch and adds its days to a set; `write_orders`,
 * called once the report has ended, rewrites those days and empties the set.
 */
#include "app/sync/full/finance_writer.h"

#include <utility>

#include "app/analytics/store/financial_reports.h"
#include "app/events/log_lines.h"
#include "app/raw/order_days.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync/rows_without_key.h"
#include "app/sync/texts.h"

namespace quillon::sync {

namespace texts = app::sync_texts;

void FinanceWriter::leave_out(std::span<const json::LeftOutElement> rows) {
  losses_.left_out().add(texts::unreadable_finance, rows);
}

void FinanceWriter::begin_page(std::size_t rows) {
  app::emit_log_info(app_, texts::format(texts::full_finance_writing, text::count_ru(rows, texts::rows_genitive)));
}

void FinanceWriter::take(std::span<const market::WBDetailReportItem> rows) {
  // Counted before the early return, so `rows_taken` tells what the report delivered, not what was
  // stored.
  rows_taken_ += rows.size();
  // After a failed insert later batches are not even mapped, so they add neither order days nor
  // lines without a key. The flag is not reset afterwards.
  if (finance_write_failed_) return;
  const raw::KeyedRows<analytics::FinancialReportRow> mapped = raw::map_financial_rows(rows);
  pending_without_key_ += mapped.left_out_without_key;
  if (auto written = analytics::insert_financial_report_rows(database_, mapped.rows); !written) {
    finance_write_failed_ = true;
    app::emit_log_warning(app_,
                          texts::format(texts::full_write_dropped, "финансового отчёта", written.error().message));
    losses_.lose(texts::set_finance, {report_day_, report_day_}, written.error().message);
  }
  // The rows before a failing one are stored: their days are rewritten too.
  order_days_.merge(raw::sale_order_days(mapped.rows));
}

void FinanceWriter::write_orders() {
  // The exchange sets the count back to zero, so a second call does not name the same lines again.
  count_left_out(app_, std::exchange(pending_without_key_, 0), texts::finance_without_key);
  const raw::RewrittenOrderDays rewritten = raw::rewrite_order_days(database_, order_days_);
  for (const auto& [day, message] : rewritten.failed) {
    app::emit_log_warning(app_, texts::format(texts::full_write_dropped, texts::format("заказов за {}", day), message));
    if (const auto parsed = time::parse_day(day)) losses_.lose(texts::set_orders, {*parsed, *parsed}, message);
  }
  if (rewritten.rows > 0) {
    app::emit_log_info(app_, texts::format(texts::full_orders_written, text::count_ru(rewritten.rows, texts::orders_genitive),
                                           text::count_ru(order_days_.size(), texts::days)));
  }
  // The size is printed just above, so the set is emptied last.
  order_days_.clear();
}

}  // namespace quillon::sync
