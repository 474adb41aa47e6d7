#pragma once
// The finance report of a long interval, asked for in chunks: the finance host answers this report
// at most once a minute, so chunks of at most `chunk_days` days follow each other with 60-second
// pauses. A chunk that fails is asked for again day by day, and days that fail are skipped. Every
// failure becomes a console line; a cancellation ends the run with what it has. A refused token
// (market::is_token_refused) ends it too: every further request would be refused alike.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/json/record_list.h"
#include "core/time/calendar_day.h"
#include "core/time/cancel_flag.h"
#include "market/records/finance/detail_report_item.h"
#include "market/wb/failed_span.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// The rows of one successful request, with those it left out for not reading, and its first and
// last day (a single day carries it twice).
struct FinanceChunkEntry {
  json::RecordList<WBDetailReportItem> rows;
  time::CalendarDay first_day;
  time::CalendarDay last_day;
};

// Told of each entry on the downloading thread as soon as its request succeeded, before the pause
// to the next one, so that others can start on what it holds while the download goes on.
using FinanceEntryTaken = std::function<void(const FinanceChunkEntry&)>;

// The entries in the order their requests succeeded. `chunk_days` below 1 counts as 1; `cancel`
// may be null. Today is the active clock's local date. When `skipped` is given it gets, in order,
// each day whose fallback failed and the request that met a refused token; `taken`, when given,
// each entry as it comes.
std::vector<FinanceChunkEntry> fetch_finance_report_chunked(const WildberriesAdapter& adapter, std::string_view token,
                                                            time::CalendarDay date_from, time::CalendarDay date_to,
                                                            std::int64_t chunk_days, const time::CancelFlag* cancel,
                                                            std::vector<FailedSpan>* skipped = nullptr,
                                                            const FinanceEntryTaken& taken = {});

}  // namespace quillon::market
