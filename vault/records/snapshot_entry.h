#pragma once
// One database snapshot as the snapshot index lists it and `vault_list_snapshots` returns it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"
#include "core/time/instant.h"

namespace quillon::vault {

struct SnapshotEntry {
  std::string id;      // "manual_<%Y%m%dT%H%M%S>" or "auto_<trigger>_<%Y%m%dT%H%M%S>"
  std::string file;    // the id followed by ".db.zst", inside the vault's snapshots folder
  std::string reason;  // "manual" or "auto:<trigger>"
  std::uint32_t schema_version = 0;
  time::UtcInstant created_at;
  std::string app_version;
  std::uint64_t size_bytes = 0;        // the database copy before compression
  std::uint64_t compressed_bytes = 0;  // the snapshot file
  std::optional<std::string> note;
  std::optional<time::UtcInstant> integrity_verified_at;
  std::optional<bool> integrity_ok;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::vault
