#pragma once
// The background task of the date-range synchronisation that downloads the finance report of its
// interval in chunks. It builds its own marketplace client, so its requests are paced apart from
// the synchronisation's own.

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "core/time/calendar_day.h"
#include "core/time/cancel_flag.h"
#include "market/wb/finance/finance_chunked.h"

namespace quillon::sync {

// The chunks of date_from .. date_to (31 days at most each), or
// "Не удалось создать adapter для финансов: ..." when no client could be built. The download ends at
// its next check with the chunks it has once `cancel` (the user's) or `stop` (set by a run that
// failed and will not wait for it) is set; either may be null. `skipped`, when given, gets the days
// the download lost, and `taken` each chunk as it comes (market/wb/finance/finance_chunked.h).
std::expected<std::vector<market::FinanceChunkEntry>, std::string> download_finance_chunked(
    std::string token, std::shared_ptr<const time::CancelFlag> cancel, std::shared_ptr<const time::CancelFlag> stop,
    time::CalendarDay date_from, time::CalendarDay date_to, std::vector<market::FailedSpan>* skipped = nullptr,
    const market::FinanceEntryTaken& taken = {});

}  // namespace quillon::sync
