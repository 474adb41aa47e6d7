/*
 * Fetches the campaign list grouped by type and status, then derives two things from it without
 * further requests: the ids worth asking statistics for, and what was dropped while reading.
 */
#include "market/wb/advert/advert_counts_fetch.h"

#include <string>

#include "market/wb/answer_text.h"
#include "market/wb/bearer_headers.h"
#include "market/wb/hosts.h"

namespace quillon::market {

std::expected<AdvertsCountResponse, MarketplaceError> fetch_advert_counts(const WildberriesAdapter& adapter,
                                                                         std::string_view token) {
  const std::string url = host_address(HostRole::advert) + "/adv/v1/promotion/count";
  return adapter.client(HostRole::advert)
      .send_and_read(http_request(HttpMethod::get, url, bearer_headers(token)), [](const HttpResponse& response) {
        return read_status_200(response, read_adverts_count_response);
      });
}

std::vector<std::int64_t> running_campaign_ids(const AdvertsCountResponse& counts) {
  std::vector<std::int64_t> ids;
  for (const AdvertListData& group : counts.adverts) {
    // The status belongs to the group, so one check accepts or skips all its campaigns. A status 9
    // group with ids 12, 0 and 15 adds 12 and 15.
    if (group.status != 7 && group.status != 9 && group.status != 11) continue;
    for (const AdvertInfo& advert : group.advert_list) {
      if (advert.advertId != 0) ids.push_back(advert.advertId);
    }
  }
  return ids;
}

CampaignListLeftOut campaign_list_left_out(const AdvertsCountResponse& counts) {
  CampaignListLeftOut left_out{.groups = counts.adverts.left_out, .campaigns = {}};
  // Only groups that were read are walked; campaigns inside a dropped group show up just as that
  // group's single entry.
  for (const AdvertListData& group : counts.adverts) {
    left_out.campaigns.insert(left_out.campaigns.end(), group.advert_list.left_out.begin(),
                              group.advert_list.left_out.end());
  }
  return left_out;
}

}  // namespace quillon::market
