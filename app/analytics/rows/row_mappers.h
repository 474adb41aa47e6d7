#pragma once
// The per-record steps that turn marketplace records into rows of the analytics tables. Each takes
// one record and what its caller fixes once for a whole list (the sync day, the update time) and
// gives exactly one row; none touches the database or the clock, and none fails: what is missing or
// unreadable becomes a fixed default. The synchronisations and the materialisation share them, so
// both paths write the same rows. (The stock transformers' metric records already are
// `NormalizedMetricRow`s and are written as they are.)

#include <cstdint>
#include <string>
#include <string_view>

#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/stock_tables.h"
#include "app/analytics/store/stocks_products.h"
#include "core/time/clock.h"
#include "market/records/analytics_data.h"
#include "market/records/stocks/stocks_products.h"
#include "market/wb/transform/flat_sizes_offices.h"

namespace quillon::analytics {

// The stored fields of the day's snapshot; the planning fields stay 0, `buyout_rate_30d` none.
StockPlanRow map_stock_product_row(const market::StockProductData& product, std::string_view day);

// Every column from the record, `date` the day; without an office block the warehouse measures
// are -1 (-1.0 for reals), which means not available.
StockSizeOfficeRow map_size_office_row(const market::FlatSizeOfficeRecord& record, std::string_view day);

// `date` the UTC day of the record's time stamp, `business_date` the day given; the texts from the
// dimensions "brand", "vendor_code", "subject_name" and "period" ("selected" when absent), the
// integers from "nm_id" and "subject_id" (see integer_dimension); a value that is not finite
// becomes 0.
AnalyticsRow map_analytics_row(const market::AnalyticsData& record, std::string_view business_day);

// An optional "+" or "-" and decimal digits within the signed 64-bit range; anything else is 0.
std::int64_t integer_dimension(std::string_view text);

KnownSkuRow map_known_sku_row(const market::StockProductData& product, std::string_view updated_at);

// The update time of a refresh, formatted once for its whole list: local time,
// "%Y-%m-%d %H:%M:%S".
std::string known_sku_updated_at(const time::Now& now);

}  // namespace quillon::analytics
