#include "market/wb/seller_info_fetch.h"

#include "market/wb/hosts.h"

namespace quillon::market {

std::expected<WBSellerInfo, MarketplaceError> fetch_seller_info(const WildberriesAdapter& adapter,
                                                               std::string_view token) {
  const std::string url = host_address(HostRole::common) + "/api/v1/seller-info";
  auto response = adapter.client(HostRole::common).send_with_retry(HttpMethod::get, url, default_headers(token));
  if (!response) return std::unexpected(std::move(response.error()));
  const auto body = response->text();
  if (!body) return std::unexpected(body.error());
  auto info = read_wb_seller_info(*body);
  if (!info) return std::unexpected(parse_failure(info.error()));
  return std::move(*info);
}

std::expected<bool, MarketplaceError> validate_token(const WildberriesAdapter& adapter, std::string_view token) {
  const auto info = fetch_seller_info(adapter, token);
  if (info) return true;
  const auto& failure = info.error();
  if (failure.as<MarketplaceError::Auth>() != nullptr || failure.as<MarketplaceError::Forbidden>() != nullptr) {
    return false;
  }
  return std::unexpected(failure);
}

MarketplaceOperation<bool> validate_token_entry(const WildberriesAdapter& adapter, std::string token) {
  return [&adapter, token = std::move(token)] { return validate_token(adapter, token); };
}

}  // namespace quillon::market
