#pragma once
// The raw cache inside an export archive: the value of the manifest's `raw_cache` key (null or
// absent when the raw cache was not exported).

#include <cstdint>

#include "core/json/fwd.h"

namespace quillon::vault {

struct RawCacheEntry {
  std::uint64_t file_count = 0;
  std::uint64_t total_size_bytes = 0;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::vault
