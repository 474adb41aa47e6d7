/*
 * Picks from the endpoint table the entries that carry a pace of their own, for one host role or
 * for all roles in turn. Entries keep the table's order within a role, and their texts are copied
 * into strings they own.
 */
#include "market/wb/published_limits.h"

#include "market/wb/endpoints.h"

namespace quillon::market {
namespace {

EndpointLimit limit_of(const WbEndpoint& endpoint) {
  return EndpointLimit{.scope = std::string{host_role_name(endpoint.role)},
                       .method = endpoint.method,
                       .path = std::string{endpoint.path},
                       .interval = endpoint.interval,
                       .burst = endpoint.burst,
                       .category = std::string{endpoint.category}};
}

}  // namespace

std::vector<EndpointLimit> published_limits(HostRole role) {
  std::vector<EndpointLimit> limits;
  for (const WbEndpoint& endpoint : wb_endpoints()) {
    // A zero interval marks an endpoint without a published limit, so it gets no entry.
    if (endpoint.role == role && endpoint.interval > std::chrono::milliseconds{0}) limits.push_back(limit_of(endpoint));
  }
  return limits;
}

std::vector<EndpointLimit> all_published_limits() {
  std::vector<EndpointLimit> limits;
  for (const HostRole role : all_host_roles) {
    // The returned vector lives until the loop ends, so its entries can be moved out.
    for (EndpointLimit& limit : published_limits(role)) limits.push_back(std::move(limit));
  }
  return limits;
}

}  // namespace quillon::market
