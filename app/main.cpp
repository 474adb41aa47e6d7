#include "app/app_context.h"
#include "app/command_line.h"
#include "app/dispatch/invoke_handler.h"
#include "app/fatal_stop.h"
#include "app/shell_start.h"
#include "platform/webview/embedded_assets.h"

int main(int argc, char** argv) {
  using namespace quillon;
  auto command_line = parse_command_line(argc, argv);
  if (!command_line) fatal_stop(command_line.error(), 2);
  const AppContext context = build_app_context_or_stop(webview::embedded_asset_table());
  // Calls carry the runtime's spawner themselves. Until start-up registers AppState, the commands
  // that take it answer the missing-state error.
  return run_shell(context, *command_line,
                   [](const runtime::Spawner&) { return webview::InvokeHandler(app::invoke_handler); });
}
