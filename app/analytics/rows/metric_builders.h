#pragma once
// The metric rows built from per-SKU and per-day totals of the synchronisations: storage and
// acceptance costs of one day or of a report chunk, and the advertising spend of a chunk. One row
// per map entry, in the map's order, valued at the entry's amount; none fails.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

using AmountBySku = std::map<std::int64_t, double>;
using AmountByDayAndSku = std::map<std::pair<std::string, std::int64_t>, double>;
using AmountByDay = std::map<std::string, double>;

// "хранение_детализация_руб" / "приёмка_детализация_руб" of each SKU on the sync day.
std::vector<market::NormalizedMetricRow> storage_rows_for_day(std::string_view day, const AmountBySku& amounts);
std::vector<market::NormalizedMetricRow> acceptance_rows_for_day(std::string_view day, const AmountBySku& amounts);

// The same for each (day, SKU) of a chunk.
std::vector<market::NormalizedMetricRow> storage_rows_for_chunk(const AmountByDayAndSku& amounts);
std::vector<market::NormalizedMetricRow> acceptance_rows_for_chunk(const AmountByDayAndSku& amounts);

// "затраты_рекламу_факт_руб" of the whole account (product 0, "Все кампании") on each day.
std::vector<market::NormalizedMetricRow> ad_spend_rows_for_chunk(const AmountByDay& amounts);

}  // namespace quillon::analytics
