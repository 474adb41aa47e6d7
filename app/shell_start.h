#pragma once

#include "app/app_context.h"
#include "app/command_line.h"
#include "platform/runtime/task.h"
#include "platform/webview/call.h"

#include <functional>

namespace quillon {

// Makes the command handler once the runtime it starts its tasks on exists.
using HandlerFactory = std::function<webview::InvokeHandler(const runtime::Spawner&)>;

// The shell's part of the process start: the plug-ins in their order (opener, dialog,
// notification), the command handler and the context; then the event loop owns this thread until
// the window closes, the page closes it or a stop signal comes. Answers the exit code. A shell
// that cannot start is a fatal stop (101).
int run_shell(const AppContext& context, const CommandLine& line, const HandlerFactory& make_handler);

}  // namespace quillon
