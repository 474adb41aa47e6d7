// The application's shell, started exactly as `quillon` starts it, with the test commands in place
// of the command dispatcher: for the end-to-end checks that need slow, counting or failing
// commands.
#include "app/app_context.h"
#include "app/command_line.h"
#include "app/fatal_stop.h"
#include "app/shell_start.h"
#include "platform/webview/embedded_assets.h"
#include "tests/platform/support/test_commands.h"

#include <memory>

int main(int argc, char** argv) {
  using namespace quillon;
  auto command_line = parse_command_line(argc, argv);
  if (!command_line) fatal_stop(command_line.error(), 2);
  const AppContext context = build_app_context_or_stop(webview::embedded_asset_table());
  std::unique_ptr<testing::TestCommands> commands;
  return run_shell(context, *command_line, [&commands](const runtime::Spawner& spawner) {
    commands = std::make_unique<testing::TestCommands>(spawner);
    return commands->handler();
  });
}
