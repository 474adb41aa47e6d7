#pragma once
// The status record the application starts with: the spreadsheet id and the Wildberries connection
// of the profile file, and the last successful synchronisation the caller read.

#include <optional>
#include <string>

#include "app/state/app_status.h"
#include "app/state/start_status.h"

namespace quillon::app {

// The first seller of the profile whose connections hold "wildberries"; none when the profile
// cannot be loaded or no seller has one.
std::optional<WildberriesAtStart> wildberries_at_start();

AppStatus initial_status(std::optional<std::string> last_sync);

}  // namespace quillon::app
