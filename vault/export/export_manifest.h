#pragma once
// "manifest.json" of an export archive: what the archive holds and the digest that lets a reader
// check its database. Written pretty (two-space indent, no final line break, UTF-8 unescaped);
// read strictly: every key required but `raw_cache` (absent or null: no raw-cache summary), no key
// twice, integers within their widths, further keys ignored, and the array form of the values in
// key order accepted in place of each object.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/fwd.h"
#include "core/time/instant.h"
#include "vault/records/raw_cache_entry.h"

namespace quillon::vault {

inline constexpr std::string_view manifest_format_version = "1.0";
inline constexpr std::string_view primary_db_entry_name = "data/primary.db";
inline constexpr std::string_view manifest_entry_name = "manifest.json";
inline constexpr std::string_view raw_entry_prefix = "raw_cache/";

struct PrimaryDbEntry {
  std::string file{primary_db_entry_name};
  std::string sha256;  // of the uncompressed entry, 64 lower-case hex digits
  std::uint64_t size_bytes = 0;
  std::map<std::string, std::uint64_t> row_counts;  // tables but `_meta` and SQLite's own

  static const json::RecordTable& json_table();
};

struct ExportManifest {
  std::string format_version{manifest_format_version};
  time::UtcInstant exported_at;
  std::string app_version;
  std::string vault_id;
  std::uint32_t schema_version = 0;
  PrimaryDbEntry primary_db;
  bool include_raw = false;
  std::optional<RawCacheEntry> raw_cache;  // written only when present

  static const json::RecordTable& json_table();
};

std::string write_manifest(const ExportManifest& manifest);

// The JSON reader's message when the text is no manifest.
std::expected<ExportManifest, std::string> read_manifest(std::string_view text);

}  // namespace quillon::vault
