#include "app/sync/full/finance_writer.h"

#include <iterator>

#include "app/analytics/store/financial_reports.h"
#include "app/events/log_lines.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync/texts.h"

namespace quillon::app {

namespace texts = sync_texts;

void FinanceWriter::begin_page(std::size_t rows) {
  emit_log_info(app_, texts::format(texts::full_finance_writing, rows));
}

void FinanceWriter::take(std::span<const market::WBDetailReportItem> rows) {
  rows_taken_ += rows.size();
  if (!finance_write_failed_) {
    std::vector<FinancialReportRow> mapped;
    mapped.reserve(rows.size());
    for (const auto& line : rows) mapped.push_back(map_financial_row(line));
    if (auto written = insert_financial_report_rows(database_, mapped); !written) {
      finance_write_failed_ = true;
      emit_log_warning(app_, texts::format(texts::full_write_dropped, "финансового отчёта", written.error().message));
    }
  }
  for (auto& [day, orders] : map_sales_to_orders_by_date(rows)) {
    auto& gathered = orders_by_day_[day];
    gathered.insert(gathered.end(), std::make_move_iterator(orders.begin()), std::make_move_iterator(orders.end()));
  }
}

void FinanceWriter::write_orders() {
  std::size_t total = 0;
  for (const auto& [order_day, orders] : orders_by_day_) {
    if (auto written = replace_orders_for_date(database_, order_day, orders); written) {
      total += orders.size();
    } else {
      emit_log_warning(app_, texts::format(texts::full_write_dropped, texts::format("заказов за {}", order_day),
                                           written.error().message));
    }
  }
  if (total > 0) emit_log_info(app_, texts::format(texts::full_orders_written, total, orders_by_day_.size()));
  orders_by_day_.clear();
}

}  // namespace quillon::app
