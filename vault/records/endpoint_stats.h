#pragma once
// The raw-store figures of one endpoint, as `raw_get_stats` lists them. Only written.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"
#include "core/time/instant.h"

namespace quillon::vault {

struct EndpointStats {
  std::string endpoint;
  std::uint64_t count = 0;
  std::uint64_t size_bytes = 0;  // the sum of the compressed sizes
  std::optional<time::UtcInstant> latest_fetched_at;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::vault
