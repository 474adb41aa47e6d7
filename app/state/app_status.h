#pragma once
// The status record that the interface polls every second through `get_status`.

#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::app {

struct AppStatus {
  bool google_connected = false;
  bool wildberries_connected = false;
  std::optional<std::string> last_sync;  // "%Y-%m-%d %H:%M:%S"
  std::string message;
  bool is_syncing = false;
  std::optional<std::string> wb_seller_name;
  std::optional<std::string> wb_token_last_validated;  // "%Y-%m-%d %H:%M:%S", UTC

  static const json::RecordTable& json_table();
};

}  // namespace quillon::app
