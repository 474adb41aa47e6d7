/*
 * Maps the run's result and its per-table counts to JSON through static field tables, each built
 * on first use and shared by later calls.
 */
#include "app/compliance/sync_result.h"

#include "core/json/record.h"

namespace quillon::compliance {

const json::RecordTable& EndpointSyncStats::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"EndpointSyncStats", {
      field<&EndpointSyncStats::endpoint>("endpoint"),
      field<&EndpointSyncStats::fetched>("fetched"),
      field<&EndpointSyncStats::inserted>("inserted"),
  }};
  return table;
}

const json::RecordTable& ComplianceSyncResult::json_table() {
  using namespace json::fields;
  // A new member of the struct reaches the answer only when it is also listed here;
  // `failed_requests` and `left_out` are deliberately absent.
  static const json::RecordTable table{"ComplianceSyncResult", {
      field<&ComplianceSyncResult::fetched>("fetched"),
      field<&ComplianceSyncResult::notifications_created>("notifications_created"),
      field<&ComplianceSyncResult::notifications_critical_created>("notifications_critical_created"),
      field<&ComplianceSyncResult::warnings>("warnings"),
      field<&ComplianceSyncResult::elapsed_ms>("elapsed_ms"),
  }};
  return table;
}

}  // namespace quillon::compliance
