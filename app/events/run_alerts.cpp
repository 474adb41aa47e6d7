/*
 * Announces a run's critical notifications in one event with their count and source, and stays
 * silent for a count of zero.
 */
#include "app/events/run_alerts.h"

#include <string>

#include "app/events/emit_event.h"
#include "app/records/critical_alerts_created.h"
#include "core/json/json.h"

namespace quillon::app {

void emit_critical_alerts_created(const webview::AppHandle& app, std::string_view event, std::uint64_t count,
                                  std::string_view source) {
  if (count == 0) return;
  // If this record cannot be written as JSON, the event still goes out with the payload null.
  const CriticalAlertsCreated payload{.count = count, .source = std::string{source}};
  (void)emit_event(app, event, json::write(payload).value_or("null"));
}

}  // namespace quillon::app
