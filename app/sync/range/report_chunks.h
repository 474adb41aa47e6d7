#pragma once
// The third stretch of an interval synchronisation: paid storage (chunks of 8 days, 5 s apart),
// paid acceptance (31 days, 5 s) and the actual advertising spend (31 days, 2 s), one report after
// the other, each chunk summed into daily cost rows of `normalized_metrics`. The cancel flag is read
// before each chunk; a cancelled report still logs its opening and closing lines. A failed chunk
// (a warning line) or chunk write goes to the run's losses; a refused token stops the reports at
// that chunk, and a token found to lack a report's category stops that report, or does not start
// it. Every chunk that came back counts in the run's `chunks_fetched`. Nothing here fails the run
// itself.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/analytics/rows/metric_builders.h"
#include "app/sync/range/range_run.h"
#include "market/records/normalized_metric_row.h"
#include "market/records/advertising/ad_spend_item.h"
#include "market/records/report_tasks/acceptance_item.h"
#include "market/records/report_tasks/paid_storage_item.h"

namespace quillon::sync {

void sync_report_chunks(RangeRun& run);

// The first and last day of each chunk of `chunk_days` over the range.
std::vector<app::DaySpan> plan_chunks(app::DaySpan range, std::int64_t chunk_days);

// One chunk's lines summed per day and product: the storage cost per (date, nmId) of
// warehousePrice × volume, the acceptance cost per (day of shkCreateDate, nmID) of total; lines
// without a product or a day count nowhere.
analytics::AmountByDayAndSku storage_sums(const std::vector<market::WBPaidStorageItem>& lines);
analytics::AmountByDayAndSku acceptance_sums(const std::vector<market::WBAcceptanceItem>& lines);

// One chunk's cost rows: "хранение_детализация_руб" and "приёмка_детализация_руб" of the sums
// above, "затраты_рекламу_факт_руб" per day of updTime of updSum (product 0, "Все кампании").
std::vector<market::NormalizedMetricRow> storage_rows(const std::vector<market::WBPaidStorageItem>& lines);
std::vector<market::NormalizedMetricRow> acceptance_rows(const std::vector<market::WBAcceptanceItem>& lines);
std::vector<market::NormalizedMetricRow> spend_rows(const std::vector<market::WBAdSpendItem>& lines);

}  // namespace quillon::sync
