#pragma once
// The status record as start-up fills it from what it found: a spreadsheet id, the last successful
// synchronisation and the first seller of the profile that holds a Wildberries connection.

#include <optional>
#include <string>
#include <vector>

#include "app/state/app_status.h"
#include "core/time/instant.h"

namespace quillon::app {

struct WildberriesAtStart {
  std::string seller_name;
  std::optional<time::UtcInstant> last_validated;
  std::vector<std::string> missing_categories;
};

AppStatus start_status(bool spreadsheet_configured, std::optional<std::string> last_sync,
                       std::optional<WildberriesAtStart> wildberries);

}  // namespace quillon::app
