#pragma once
// The raw store's figures as `raw_get_stats` answers them. Only written.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/json/fwd.h"
#include "core/time/instant.h"
#include "vault/records/endpoint_stats.h"

namespace quillon::vault {

struct RawStats {
  std::uint64_t total_files = 0;       // `raw_index` rows
  std::uint64_t total_size_bytes = 0;  // the sum of the compressed sizes
  std::optional<time::UtcInstant> latest_fetched_at;
  std::vector<EndpointStats> per_endpoint;  // by endpoint text, ascending

  static const json::RecordTable& json_table();
};

}  // namespace quillon::vault
