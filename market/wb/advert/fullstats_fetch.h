#pragma once
// The full statistics of campaigns for a period (GET <advert host>/adv/v3/fullstats), 50 campaigns
// a request, with a 20-second pause before every fourth request of a call.

#include <cstdint>
#include <expected>
#include <string_view>

#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/advertising/full_stats.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// The statistics of every batch in order, a campaign that does not read left out and noted; no ids
// sends nothing. An empty or "null" answer skips its batch; any failure fails the whole call. The
// days are sent as given.
std::expected<json::RecordList<CampaignStat>, MarketplaceError> fetch_campaign_fullstats(
    const WildberriesAdapter& adapter, std::string_view token, std::vector<std::int64_t> ids,
    std::string_view begin_date, std::string_view end_date);

}  // namespace quillon::market
