#pragma once
// Keeping an imported file in the raw store, holding the Database lock for that put only. A failed
// put is not the import's failure: it prints "<warning><error text>" to standard error and gives no
// key; only a poisoned lock ends the command ("db mutex poisoned").

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/state/app_state.h"

namespace quillon::ledger {

struct RawCopy {
  std::string endpoint;
  std::string params_json;
  std::string_view content_type;
};

// The raw store key of `body` (seller 1, no API version), or none when the put failed.
std::expected<std::optional<std::string>, std::string> keep_raw_copy(app::AppState& state, const RawCopy& copy,
                                                                     std::string_view body,
                                                                     std::string_view warning);

}  // namespace quillon::ledger
