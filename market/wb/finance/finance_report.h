#pragma once
// The detailed finance report (POST <finance host>/api/finance/v1/sales-reports/detailed), downloaded
// page by page along the rows' rrdId cursor and handed on as snake-case rows. One paging routine
// serves the full synchronisation, which takes the rows as they are read (stream_finance_report_v1_page),
// and the chunked download, which takes them all at once (fetch_finance_report_v1_page). A page is
// checked whole before any of its rows is handed on; a failed page ends the download with its error.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json/record_list.h"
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

// The rows a page hands on at a time: the page body and one batch are all that live at once.
inline constexpr std::size_t finance_batch_rows = 1000;

// Takes a download's rows as they are read.
class FinanceRowSink {
 public:
  // The rows of the next checked page that did not read, before its rows that did.
  virtual void leave_out(std::span<const json::LeftOutElement> rows) = 0;
  // A checked page of `rows` rows (at least one) comes next.
  virtual void begin_page(std::size_t rows) = 0;
  // The page's next rows, in report order; they live until the call returns.
  virtual void take(std::span<const WBDetailReportItem> rows) = 0;

 protected:
  ~FinanceRowSink() = default;
};

// Every row of the interval, page after page, into `sink`: their number, or the first failure
// (after the rows of the pages before it).
std::expected<std::size_t, MarketplaceError> stream_finance_report_v1(const WildberriesAdapter& adapter,
                                                                      std::string_view token,
                                                                      const FinanceReportV1Params& params,
                                                                      FinanceRowSink& sink);

// Every row of the interval, page after page, with those left out, or the first failure alone.
std::expected<json::RecordList<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1(
    const WildberriesAdapter& adapter, std::string_view token, const FinanceReportV1Params& params);

// The interval `first` 00:00:00 .. `last` 23:59:59 with the period's text and pages of 100000 rows.
std::expected<json::RecordList<WBDetailReportItem>, MarketplaceError> fetch_finance_report_v1_page(
    const WildberriesAdapter& adapter, std::string_view token, time::CalendarDay first, time::CalendarDay last,
    ReportPeriod period);
std::expected<std::size_t, MarketplaceError> stream_finance_report_v1_page(const WildberriesAdapter& adapter,
                                                                           std::string_view token,
                                                                           time::CalendarDay first,
                                                                           time::CalendarDay last, ReportPeriod period,
                                                                           FinanceRowSink& sink);

}  // namespace quillon::market
