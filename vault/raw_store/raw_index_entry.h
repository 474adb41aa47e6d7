#pragma once
// One row of `raw_index` and the filter of a listing.

#include <cstdint>
#include <optional>
#include <string>

#include "core/time/instant.h"

namespace quillon::vault {

// The fields in the table's column order.
struct RawIndexEntry {
  std::string sha256;
  std::string endpoint;
  std::optional<std::string> api_version;
  std::string params_json;
  std::int64_t seller_id = 1;
  time::UtcInstant fetched_at;
  std::int64_t size_bytes = 0;        // the body before compression
  std::int64_t compressed_bytes = 0;  // the blob file right after it was written
  std::optional<std::string> content_type;

  bool operator==(const RawIndexEntry&) const = default;
};

// Absent parts do not filter.
struct RawQuery {
  std::optional<std::string> endpoint;
  std::optional<std::int64_t> seller_id;
  std::optional<time::UtcInstant> fetched_from;    // inclusive
  std::optional<time::UtcInstant> fetched_before;  // exclusive
};

}  // namespace quillon::vault
