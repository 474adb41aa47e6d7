#pragma once
// The three plug-ins of the application, registered in this order: opening links with the system,
// native dialogs, desktop notifications.

#include "platform/webview/plugin.h"

#include <memory>

namespace quillon::webview {

// open_url: the address (already checked against the opener's scope) in the system's browser.
std::unique_ptr<Plugin> make_opener_plugin();
// No page command; gives native code the folder picker (see dialogs/folder_pickers.h).
std::unique_ptr<Plugin> make_dialog_plugin();
// is_permission_granted, request_permission and notify.
std::unique_ptr<Plugin> make_notification_plugin();

}  // namespace quillon::webview
