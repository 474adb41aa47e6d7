/*
 * Fixes the JSON keys of the alert event's payload: how many alerts were created and which
 * operation created them.
 */
#include "app/records/critical_alerts_created.h"

#include "core/json/record.h"

namespace quillon::app {

const json::RecordTable& CriticalAlertsCreated::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CriticalAlertsCreated", {
      field<&CriticalAlertsCreated::count>("count"),
      field<&CriticalAlertsCreated::source>("source"),
  }};
  return table;
}

}  // namespace quillon::app
