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

}  // namespace quillon::market
