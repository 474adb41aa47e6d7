/*
 * Finds a call's command by name and runs its wrapper, either inline or in a spawned task.
 */
#include "app/dispatch/invoke_handler.h"

#include <exception>
#include <utility>

#include "app/dispatch/command_table.h"

namespace quillon::app {
namespace {

// Both routes pass through here, so no exception from a wrapper reaches the shell or the spawned
// task.
void run_wrapper(const CommandEntry& entry, webview::Call& call) {
  try {
    entry.wrapper(call);
  } catch (const std::exception& failure) {
    call.reply.error(failure.what());  // refused, harmlessly, if the call was answered already
  } catch (...) {
    call.reply.error("unknown exception");
  }
}

}  // namespace

void start_command(const CommandEntry& entry, webview::Call call) {
  if (entry.run == Run::sync) {
    run_wrapper(entry, call);
    return;
  }
  // Copied out first because the lambda's capture moves `call`, and the spawner lives inside it.
  const runtime::Spawner spawner = call.app.spawner;
  spawner([&entry, call = std::move(call)]() mutable { run_wrapper(entry, call); });
}

bool invoke_handler(webview::Call call) {
  const CommandEntry* entry = find_command(call.command);
  if (!entry) return false;
  start_command(*entry, std::move(call));
  return true;
}

}  // namespace quillon::app
