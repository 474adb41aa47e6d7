#pragma once
// The command `connect_wildberries`: checks a token against the marketplace (the token given, or
// the one stored for the first seller when the argument is empty) and stores it as the first
// seller's "wildberries" connection, active and validated now (UTC); with no seller yet the seller
// "Мой магазин" is made. The status shows "checking" from the start (`wildberries_connected` false)
// and "connected" only after the profile is saved; a failure puts the connection flag, the seller
// name and the validation time back as they were and shows the failure text, but a refusal (401,
// 403, invalid) of the very token the profile holds leaves the flag false. The profile is
// written only through the profile service (".tmp", rename, mode 0600) and the token is never
// printed. `token_changed` (payload true) follows every successful check. The profile is read again
// for the store under the profile lock of AppState (held to its save), so that the end of a
// synchronisation never writes the old token back over the new one.
//
// Refused with "Идёт синхронизация — подключить токен можно после её окончания или отмены." while a
// synchronisation runs, and, as a run that writes the cabinet's data, while a step rewrites the
// cabinet's rows (app/state/cabinet_write_guard.h): nothing is checked, logged, stored or shown then.

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

std::expected<bool, std::string> connect_wildberries(std::string token, app::AppState& state,
                                                     const webview::AppHandle& app);

}  // namespace quillon::sync
