#pragma once
// The options of four vault commands, each one JSON object under the argument key `args` with
// snake_case keys. Each also reads as an array of its values in declaration order (trailing
// defaulted values may be left out).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"

namespace quillon::vault {

// `vault_import`: the archive's bytes as the interface read them from the picked file, a list of
// byte values in JSON. Held as a std::string so that the raw body of a call is moved in, not copied
// (an archive may be hundreds of megabytes).
struct ImportArgs {
  std::string file_bytes;
  std::string file_name;  // only travels with the bytes
  bool replace_existing = false;  // the import may overwrite a vault that holds data
  bool allow_different_vault_id = false;

  static const json::RecordTable& json_table();
  // The page sends the archive as the raw body of its call.
  static constexpr std::string_view raw_bytes_key = "file_bytes";
  static constexpr auto raw_bytes = &ImportArgs::file_bytes;
};

// `vault_create_snapshot`: an empty object is enough.
struct CreateSnapshotArgs {
  std::optional<std::string> note;

  static const json::RecordTable& json_table();
};

// `vault_export`; no args at all means the same as the defaults.
struct ExportArgs {
  bool include_raw = false;

  static const json::RecordTable& json_table();
};

// The retention limits of one clean-up run.
struct GcPolicyOverride {
  std::uint64_t max_auto_snapshots = 0;
  std::uint64_t max_total_size_bytes = 0;

  static const json::RecordTable& json_table();
};

// `vault_gc_snapshots`; without a policy the clean-up keeps its own limits.
struct GcSnapshotsArgs {
  std::optional<GcPolicyOverride> policy;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::vault
