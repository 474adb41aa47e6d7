/*
 * Requests the seller's details and judges a token by how that same request ends.
 */
#include "market/wb/seller_info_fetch.h"

#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"

namespace quillon::market {

std::expected<WBSellerInfo, MarketplaceError> fetch_seller_info(const WildberriesAdapter& adapter,
                                                               std::string_view token) {
  const std::string url = host_address(HostRole::common) + "/api/v1/seller-info";
  return adapter.client(HostRole::common)
      .send_and_read(http_request(HttpMethod::get, url, default_headers(token)), reading_record(read_wb_seller_info));
}

std::expected<bool, MarketplaceError> validate_token(const WildberriesAdapter& adapter, std::string_view token) {
  const auto info = fetch_seller_info(adapter, token);
  if (info) return true;
  const auto& failure = info.error();
  // Only these two kinds turn into the answer false. Any other failure is handed on as a failure,
  // copied because `info` is const.
  if (failure.as<MarketplaceError::Auth>() != nullptr || failure.as<MarketplaceError::Forbidden>() != nullptr) {
    return false;
  }
  return std::unexpected(failure);
}

MarketplaceOperation<bool> validate_token_entry(const WildberriesAdapter& adapter, std::string token) {
  // The closure owns the token but only refers to the adapter, which must outlive it.
  return [&adapter, token = std::move(token)] { return validate_token(adapter, token); };
}

}  // namespace quillon::market
