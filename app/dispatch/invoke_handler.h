#pragma once
// The one road from the shell to every command.

#include "app/dispatch/command.h"
#include "platform/webview/call.h"

namespace quillon::app {

// Claims a call whose name is in the command table and returns true: a synchronous command is
// answered before this returns, an asynchronous one is moved into a detached task through the
// call's spawner and answered from there. Returns false, leaving the call unanswered, for any
// other name; the shell then answers webview::command_not_found(name).
bool invoke_handler(webview::Call call);

// Runs `entry` for `call` the way invoke_handler does once it has found the entry. A body that
// throws is answered with the exception's message. `entry` must outlive the call's task.
void start_command(const CommandEntry& entry, webview::Call call);

}  // namespace quillon::app
