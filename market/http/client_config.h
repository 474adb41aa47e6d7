#pragma once
// The settings of one marketplace host client.

#include <cstdint>
#include <string>
#include <vector>

#include "core/time/cancel_flag.h"
#include "market/http/endpoint_limits.h"

namespace quillon::market {

struct ClientConfig {
  std::string base_url;  // the host's address, without a trailing slash
  std::string user_agent;
  std::uint64_t timeout_secs = 30;  // the whole of one attempt: connecting, sending, reading the answer
  std::uint64_t retry_delay_ms = 1000;
  std::uint32_t max_retries = 3;  // further attempts after the first
  bool rate_limit_enabled = true;
  // Whether the marketplace adapter gives each host client the host's published per-endpoint limits
  // (market/wb/published_limits.h); off, only the host's window paces.
  bool endpoint_pacing = false;
  // The per-endpoint limits of this host, kept when rate_limit_enabled; empty: none.
  std::vector<EndpointLimit> endpoint_limits;
  // Ends every wait of the client and of the operations on it (the pacing, the pauses between tries
  // and after a 429, the pauses between pages and polls) the moment it is set: the operation's
  // cancel or the application's stop. None: the waits run their course. It outlives the client,
  // which lives for one operation.
  const time::CancelFlag* stop = nullptr;
};

}  // namespace quillon::market
