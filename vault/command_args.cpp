#include "vault/command_args.h"

#include "core/json/record.h"

namespace quillon::vault {

const json::RecordTable& ImportArgs::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ImportArgs", {
      field<&ImportArgs::file_bytes>("file_bytes"),
      field<&ImportArgs::file_name>("file_name", defaulted),
      field<&ImportArgs::replace_existing>("replace_existing", defaulted),
      field<&ImportArgs::allow_different_vault_id>("allow_different_vault_id", defaulted),
  }};
  return table;
}

const json::RecordTable& CreateSnapshotArgs::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CreateSnapshotArgs", {
      field<&CreateSnapshotArgs::note>("note", optional),
  }};
  return table;
}

const json::RecordTable& ExportArgs::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ExportArgs", {
      field<&ExportArgs::include_raw>("include_raw", defaulted),
  }};
  return table;
}

const json::RecordTable& GcPolicyOverride::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"GcPolicyOverride", {
      field<&GcPolicyOverride::max_auto_snapshots>("max_auto_snapshots"),
      field<&GcPolicyOverride::max_total_size_bytes>("max_total_size_bytes"),
  }};
  return table;
}

const json::RecordTable& GcSnapshotsArgs::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"GcSnapshotsArgs", {
      field<&GcSnapshotsArgs::policy>("policy", optional),
  }};
  return table;
}

}  // namespace quillon::vault
