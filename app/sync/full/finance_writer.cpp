#include "app/sync/full/finance_writer.h"

#include "app/analytics/store/financial_reports.h"
#include "app/events/log_lines.h"
#include "app/raw/order_days.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync/texts.h"

namespace quillon::app {

namespace texts = sync_texts;

void FinanceWriter::begin_page(std::size_t rows) {
  emit_log_info(app_, texts::format(texts::full_finance_writing, rows));
}

void FinanceWriter::take(std::span<const market::WBDetailReportItem> rows) {
  rows_taken_ += rows.size();
  if (finance_write_failed_) return;
  std::vector<FinancialReportRow> mapped;
  mapped.reserve(rows.size());
  for (const auto& line : rows) mapped.push_back(map_financial_row(line));
  if (auto written = insert_financial_report_rows(database_, mapped); !written) {
    finance_write_failed_ = true;
    emit_log_warning(app_, texts::format(texts::full_write_dropped, "финансового отчёта", written.error().message));
    losses_.lose(texts::set_finance, {report_day_, report_day_}, written.error().message);
  }
  // The rows before a failing one are stored: their days are rewritten too.
  order_days_.merge(sale_order_days(mapped));
}

void FinanceWriter::write_orders() {
  const RewrittenOrderDays rewritten = rewrite_order_days(database_, order_days_);
  for (const auto& [day, message] : rewritten.failed) {
    emit_log_warning(app_, texts::format(texts::full_write_dropped, texts::format("заказов за {}", day), message));
    if (const auto parsed = time::parse_day(day)) losses_.lose(texts::set_orders, {*parsed, *parsed}, message);
  }
  if (rewritten.rows > 0) {
    emit_log_info(app_, texts::format(texts::full_orders_written, rewritten.rows, order_days_.size()));
  }
  order_days_.clear();
}

}  // namespace quillon::app
