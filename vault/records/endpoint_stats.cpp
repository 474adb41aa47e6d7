/*
 * Pairs the figures of one endpoint with their JSON keys; only the latest fetch time is marked
 * optional, matching the one member declared as std::optional.
 */
#include "vault/records/endpoint_stats.h"

#include "core/json/record.h"

namespace quillon::vault {

const json::RecordTable& EndpointStats::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"EndpointStats", {
      field<&EndpointStats::endpoint>("endpoint"),
      field<&EndpointStats::count>("count"),
      field<&EndpointStats::size_bytes>("size_bytes"),
      field<&EndpointStats::latest_fetched_at>("latest_fetched_at", optional),
  }};
  return table;
}

}  // namespace quillon::vault
