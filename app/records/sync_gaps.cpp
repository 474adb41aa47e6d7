/*
 * Fixes the JSON form of the sync-gap answer, whose keys follow the order of the table entries.
 */
#include "app/records/sync_gaps.h"

#include "core/json/record.h"

namespace quillon::app {

const json::RecordTable& SyncGaps::json_table() {
  using namespace json::fields;
  // The coverage ends may be absent, while `ranges` is written even when empty; only the two
  // compliance lists disappear without days.
  static const json::RecordTable table{"SyncGaps", {
      field<&SyncGaps::cold_start>("cold_start"),
      field<&SyncGaps::yesterday>("yesterday"),
      field<&SyncGaps::coverage_from>("coverage_from", optional),
      field<&SyncGaps::coverage_to>("coverage_to", optional),
      field<&SyncGaps::missing_days>("missing_days"),
      field<&SyncGaps::ranges>("ranges"),
      field<&SyncGaps::total_days_to_fetch>("total_days_to_fetch"),
      field<&SyncGaps::compliance_owed_days>("compliance_owed_days", defaulted, when_not_empty),
      field<&SyncGaps::compliance_fetched_days>("compliance_fetched_days", defaulted, when_not_empty),
  }};
  return table;
}

}  // namespace quillon::app
