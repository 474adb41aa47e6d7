#pragma once
// The two Google commands. Both run as tasks; the token work (stored token, refresh or the full
// sign-in, which may wait for the user in the browser) runs as one blocking job on the shell's
// runtime and is awaited. No command here sets `google_connected` back to false.
//
// connect_google: signs in, checks that the spreadsheet (`sheetsId`, or the profile's when empty) can
// be read, remembers its id in the profile, marks Google connected; answers true.
// export_to_google_sheets: writes one of five tables (`tabName`) for the metrics' whole period into
// its tab; answers "OK".

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::app {

std::expected<bool, std::string> connect_google(std::string sheets_id, AppState& state, const webview::AppHandle& app);

std::expected<std::string, std::string> export_to_google_sheets(std::string tab_name, AppState& state,
                                                                const webview::AppHandle& app);

}  // namespace quillon::app
