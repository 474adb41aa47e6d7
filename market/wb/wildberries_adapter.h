#pragma once
// The marketplace client that every endpoint operation takes with the seller's token: one host
// client per role, each with its own connections and rate limit. It holds no token. It is built for
// one command or task and dropped with it; the buckets of its endpoints' published limits are the
// process's and stay for the next client.

#include <expected>
#include <string_view>
#include <vector>

#include "market/errors/marketplace_error.h"
#include "market/http/base_adapter.h"
#include "market/http/client_config.h"
#include "market/http/http_types.h"
#include "market/wb/hosts.h"

namespace quillon::market {

class WildberriesAdapter {
 public:
  const BaseAdapter& client(HostRole role) const { return clients_[static_cast<std::size_t>(role)]; }

 private:
  friend std::expected<WildberriesAdapter, MarketplaceError> new_wildberries_adapter(ClientConfig config);
  explicit WildberriesAdapter(std::vector<BaseAdapter> clients) : clients_(std::move(clients)) {}

  std::vector<BaseAdapter> clients_;  // in the order of all_host_roles
};

// One client per role, each from a copy of `config` whose base_url is the role's host address (the
// given base_url is not used), with the role's published limits when `endpoint_pacing`. The first
// client that cannot be built decides the failure.
std::expected<WildberriesAdapter, MarketplaceError> new_wildberries_adapter(ClientConfig config);

// {"Authorization": the token as given, "Content-Type": "application/json"}.
HeaderMap default_headers(std::string_view token);

}  // namespace quillon::market
