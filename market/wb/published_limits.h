#pragma once
// The marketplace's published request limits ("Лимит запросов" of each endpoint's description) for
// the endpoints the client calls, by host role, as the endpoint table (endpoints.h) names them: a
// bucket of "Всплеск" requests refilled one per "Интервал". An endpoint without an entry is paced
// only by its host's window. The fake marketplace enforces the same table from
// tests/fakes/fixtures/wb/limits.json.

#include <vector>

#include "market/http/endpoint_limits.h"
#include "market/wb/hosts.h"

namespace quillon::market {

// The entries of `role`'s host, `scope` being the role's name.
std::vector<EndpointLimit> published_limits(HostRole role);

// Every role's entries, in the order of all_host_roles.
std::vector<EndpointLimit> all_published_limits();

}  // namespace quillon::market
