#pragma once
// The client's endpoint table: every request the marketplace client builds, by host role, with the
// query parameters that each of its requests carries and the pace the client keeps to it (the
// marketplace's published limit, "Лимит запросов": a bucket of "Всплеск" requests refilled one per
// "Интервал"). The published-limits table (published_limits.h) is read from it, and the reference
// check of the tests holds it against the facts taken from the marketplace's published descriptions.

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "market/http/http_types.h"
#include "market/wb/hosts.h"

namespace quillon::market {

struct WbEndpoint {
  HostRole role;
  HttpMethod method;
  std::string_view path;  // "{name}" stands for one segment
  // Sent with every request of the endpoint; optional ones the client adds only at times are not listed.
  std::vector<std::string_view> query;
  std::chrono::milliseconds interval{0};  // 0: paced only by its host's window
  std::uint32_t burst = 1;
  std::string_view category = {};  // one limit for every endpoint of the role with this category
};

std::span<const WbEndpoint> wb_endpoints();

}  // namespace quillon::market
