/*
 * Holds the one key table of a snapshot entry, used both for the stored index and for the answer
 * to a caller, so changing a key here also affects index files already on disk. The note and the
 * two integrity fields are marked optional because their members can be empty.
 */
#include "vault/records/snapshot_entry.h"

#include "core/json/record.h"

namespace quillon::vault {

const json::RecordTable& SnapshotEntry::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"SnapshotEntry", {
      field<&SnapshotEntry::id>("id"),
      field<&SnapshotEntry::file>("file"),
      field<&SnapshotEntry::reason>("reason"),
      field<&SnapshotEntry::schema_version>("schema_version"),
      field<&SnapshotEntry::created_at>("created_at"),
      field<&SnapshotEntry::app_version>("app_version"),
      field<&SnapshotEntry::size_bytes>("size_bytes"),
      field<&SnapshotEntry::compressed_bytes>("compressed_bytes"),
      field<&SnapshotEntry::note>("note", optional),
      field<&SnapshotEntry::integrity_verified_at>("integrity_verified_at", optional),
      field<&SnapshotEntry::integrity_ok>("integrity_ok", optional),
  }};
  return table;
}

}  // namespace quillon::vault
