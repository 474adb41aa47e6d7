#pragma once
// The shell's start from the application's side: the plug-ins, the managed state with the set-up
// hook, the command handler and the event loop, assembled in the order the shell needs them.
// Called once by app/run.cpp on the main thread, which it keeps until the shell ends.

#include "app/app_context.h"
#include "app/command_line.h"
#include "platform/runtime/task.h"
#include "platform/webview/call.h"
#include "platform/webview/shell.h"

#include <functional>

namespace quillon {

// Makes the command handler once the runtime it starts its tasks on exists.
using HandlerFactory = std::function<webview::InvokeHandler(const runtime::Spawner&)>;

// Adds what comes between the plug-ins and the command handler: the one managed state and the
// set-up hook.
using StateAndSetup = std::function<void(webview::ShellBuilder&)>;

// The shell's part of the process start, in this order: the plug-ins (opener, dialog,
// notification), the managed state and the set-up hook, the command handler, the context; then
// the event loop owns this thread until the window closes, the page closes it or a stop signal
// comes. Answers the exit code. A shell that cannot start is a fatal stop (101).
int run_shell(const AppContext& context, const CommandLine& line, const HandlerFactory& make_handler,
              const StateAndSetup& state_and_setup = {});

}  // namespace quillon
