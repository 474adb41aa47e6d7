/*
 * Assembles the desktop shell on a runtime local to the call and runs its event loop on the
 * calling thread.
 */
#include "app/shell_start.h"

#include "app/fatal_stop.h"
#include "platform/runtime/runtime.h"
#include "platform/webview/plugins.h"

#include <cstdio>
#include <cstdlib>

namespace quillon {

int run_shell(const AppContext& context, const CommandLine& line, const HandlerFactory& make_handler,
              const StateAndSetup& state_and_setup) {
  runtime::Runtime runtime;
  webview::ShellBuilder builder(runtime);
  builder.plugin(webview::make_opener_plugin())
      .plugin(webview::make_dialog_plugin())
      .plugin(webview::make_notification_plugin());
  // The default argument is an empty function, and calling that would throw.
  if (state_and_setup) state_and_setup(builder);
  auto shell = builder.invoke_handler(make_handler(runtime.spawner()))
                   .build(shell_context(context),
                          {line.headless ? webview::LaunchMode::headless : webview::LaunchMode::automatic, line.port, {}});
  if (!shell) fatal_stop("Failed to build the application: " + shell.error(), 101);
  if (!(*shell)->run()) {
    // A task still running may use anything that returning from main would destroy.
    std::fflush(stdout);
    std::fflush(stderr);
    // `_Exit` runs no destructors and need not write out buffered streams, hence the two flushes
    // before it; the exit code is still 0.
    std::_Exit(0);
  }
  return 0;
}

}  // namespace quillon
