/*
 * Builds the per-role host clients from one shared configuration, and the headers that carry the
 * seller's token.
 */
#include "market/wb/wildberries_adapter.h"

#include "market/wb/published_limits.h"

namespace quillon::market {

std::expected<WildberriesAdapter, MarketplaceError> new_wildberries_adapter(ClientConfig config) {
  std::vector<BaseAdapter> clients;
  clients.reserve(all_host_roles.size());
  for (const HostRole role : all_host_roles) {
    ClientConfig host_config = config;
    host_config.base_url = host_address(role);
    if (config.endpoint_pacing) host_config.endpoint_limits = published_limits(role);
    auto client = create_base_adapter(std::move(host_config));
    if (!client) return std::unexpected(std::move(client.error()));
    // client() indexes this vector by the role's numeric value, so all_host_roles must list the
    // roles in the order of those values, with no gaps.
    clients.push_back(std::move(*client));
  }
  return WildberriesAdapter{std::move(clients)};
}

HeaderMap default_headers(std::string_view token) {
  return {{"Authorization", std::string{token}}, {"Content-Type", "application/json"}};
}

}  // namespace quillon::market
