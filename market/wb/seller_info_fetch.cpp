#include "market/wb/seller_info_fetch.h"

#include "market/wb/answer_text.h"
#include "market/wb/hosts.h"

namespace quillon::market {

std::expected<WBSellerInfo, MarketplaceError> fetch_seller_info(const WildberriesAdapter& adapter,
                                                               std::string_view token) {
  const std::string url = host_address(HostRole::common) + "/api/v1/seller-info";
  auto answer = send_for_text(adapter.client(HostRole::common), HttpMethod::get, url, default_headers(token));
  if (!answer) return std::unexpected(std::move(answer.error()));
  auto info = read_wb_seller_info(answer->text);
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
