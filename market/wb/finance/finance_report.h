#pragma once
// The detailed finance report (POST <finance host>/api/finance/v1/sales-reports/detailed), downloaded
// page by page along the rows' rrdId cursor and handed back as snake-case rows. One paging routine
// serves the full synchronisation (fetch_finance_report_v1) and the chunked download
// (fetch_finance_report_v1_page). A failed download returns its error alone: rows of earlier pages
// are dropped.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/read_error.h"
#include "core/time/calendar_day.h"
#include "core/time/instant.h"
#include "market/errors/marketplace_error.h"
#include "market/records/finance/detail_report_item.h"
#include "market/wb/finance/report_period.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

inline constexpr std::int32_t default_finance_page_limit = 100'000;

struct FinanceReportV1Params {
  std::optional<std::string> period;  // "weekly" or "daily"; left out of the body when absent
  std::optional<std::int32_t> limit;  // rows a page; absent: default_finance_page_limit
  time::UtcInstant date_from;         // only the UTC calendar dates are sent
  time::UtcInstant date_to;
};

// One page read and converted.
struct FinancePage {
  std::vector<WBDetailReportItem> rows;
  std::optional<std::int64_t> last_rrd_id;  // of the page's last row, taken before converting
};

// Reads a page body and converts its rows; the camel-case rows are released before it returns.
std::expected<FinancePage, json::ReadError> read_finance_page(std::string_view body);

// Every row of the interval, page after page, or the first failure.
std::expected<std::vector<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1(
    const WildberriesAdapter& adapter, std::string_view token, const FinanceReportV1Params& params);

// The interval `first` 00:00:00 .. `last` 23:59:59 with the period's text and pages of 100000 rows.
std::expected<std::vector<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1_page(
    const WildberriesAdapter& adapter, std::string_view token, time::CalendarDay first, time::CalendarDay last,
    ReportPeriod period);

}  // namespace quillon::market
