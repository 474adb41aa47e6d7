#include "app/state/start_status.h"

#include "core/time/pattern.h"

namespace quillon::app {

AppStatus start_status(bool spreadsheet_configured, std::optional<std::string> last_sync,
                       std::optional<WildberriesAtStart> wildberries) {
  AppStatus status;
  status.google_connected = spreadsheet_configured;
  status.last_sync = std::move(last_sync);
  if (wildberries) {
    status.wildberries_connected = true;
    status.message = "✅ Все подключения готовы";
    status.wb_seller_name = std::move(wildberries->seller_name);
    status.wb_missing_categories = std::move(wildberries->missing_categories);
    if (wildberries->last_validated) {
      status.wb_token_last_validated = time::format_pattern(*wildberries->last_validated, time::date_time_form);
    }
  } else {
    // Wildberries is the only connection looked for, so it is the whole list of missing ones.
    status.message = "Ожидание подключения: wildberries";
  }
  return status;
}

}  // namespace quillon::app
