#pragma once
// The advertising statistics of a period for every campaign that runs or ran (status 7, 9 or 11),
// in chunks of at most 31 days with a cancellable 5-second pause between them. It never fails: a
// failure becomes a console line and a shorter or empty result, and a refused token
// (market::is_token_refused) also ends the chunks, since every further request would be refused.

#include <vector>

#include "core/json/record_list.h"
#include "core/time/calendar_day.h"
#include "core/time/cancel_flag.h"
#include "market/records/advertising/full_stats.h"
#include "market/wb/advert/advert_counts_fetch.h"
#include "market/wb/failed_span.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

struct CampaignStatsChunk {
  json::RecordList<CampaignStat> stats;  // in the order received
  time::CalendarDay chunk_from;
  time::CalendarDay chunk_to;
};

// The chunks that succeeded, in date order. `cancel` may be null. When `failed` is given it gets
// the spans lost: the whole period when the campaign list failed, else each chunk that failed;
// `list_left_out`, what the campaign list left out for not reading.
std::vector<CampaignStatsChunk> fetch_campaigns_period(const WildberriesAdapter& adapter, std::string_view token,
                                                       const time::CancelFlag* cancel, time::CalendarDay first,
                                                       time::CalendarDay last, std::vector<FailedSpan>* failed = nullptr,
                                                       CampaignListLeftOut* list_left_out = nullptr);

}  // namespace quillon::market
