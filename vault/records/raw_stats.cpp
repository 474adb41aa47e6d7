/*
 * Names the JSON keys of the store-wide figures; `per_endpoint` is a list of EndpointStats
 * records, which have a key table of their own.
 */
#include "vault/records/raw_stats.h"

#include "core/json/record.h"

namespace quillon::vault {

const json::RecordTable& RawStats::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RawStats", {
      field<&RawStats::total_files>("total_files"),
      field<&RawStats::total_size_bytes>("total_size_bytes"),
      field<&RawStats::latest_fetched_at>("latest_fetched_at", optional),
      field<&RawStats::per_endpoint>("per_endpoint"),
  }};
  return table;
}

}  // namespace quillon::vault
