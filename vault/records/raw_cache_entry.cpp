/*
 * Gives the two raw cache figures their JSON keys, in one static table that is built once and
 * shared.
 */
#include "vault/records/raw_cache_entry.h"

#include "core/json/record.h"

namespace quillon::vault {

const json::RecordTable& RawCacheEntry::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RawCacheEntry", {
      field<&RawCacheEntry::file_count>("file_count"),
      field<&RawCacheEntry::total_size_bytes>("total_size_bytes"),
  }};
  return table;
}

}  // namespace quillon::vault
