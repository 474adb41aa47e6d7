#pragma once
// The seller's advertising campaigns by type and status (GET <advert host>/adv/v1/promotion/count).

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "core/json/each_element.h"
#include "market/errors/marketplace_error.h"
#include "market/records/advertising/advert_counts.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// Only status 200 is decoded: another 2xx status is ApiContract "Ошибка HTTP " + body; a 200 body
// that does not read is HttpClientBuildError.
std::expected<AdvertsCountResponse, MarketplaceError> fetch_advert_counts(const WildberriesAdapter& adapter,
                                                                         std::string_view token);

// The ids of the campaigns that run or ran (status 7, 9 or 11), in the answer's order, repeats
// kept; a campaign sent without its id is none to ask for.
std::vector<std::int64_t> running_campaign_ids(const AdvertsCountResponse& counts);

// What an answer's campaign list left out for not reading: its groups, and the campaigns of the
// groups that did read.
struct CampaignListLeftOut {
  std::vector<json::LeftOutElement> groups;
  std::vector<json::LeftOutElement> campaigns;

  bool empty() const { return groups.empty() && campaigns.empty(); }
};
CampaignListLeftOut campaign_list_left_out(const AdvertsCountResponse& counts);

}  // namespace quillon::market
