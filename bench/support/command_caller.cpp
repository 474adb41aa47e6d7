/*
 * Builds an application handle around one shared state, then passes each command to the dispatcher
 * and returns the answer its reply stored.
 */
#include "bench/support/command_caller.h"

#include "app/dispatch/invoke_handler.h"

namespace quillon::bench {

CommandCaller::CommandCaller(std::shared_ptr<db::Database> database, std::filesystem::path vault_root) {
  auto state = std::make_shared<app::AppState>();
  state->db = std::move(database);
  state->vault_root = std::move(vault_root);
  auto states = std::make_shared<webview::StateRegistry>();
  (void)states->manage(state);
  app_.states = states;
  // Running tasks inline matters to call(), whose reply writes to a local variable.
  app_.spawner = [](runtime::Task task) { task(); };
  app_.blocking_spawner = app_.spawner;
}

webview::Answer CommandCaller::call(const std::string& command, const std::string& arguments) const {
  webview::Answer answer;
  // Captures `answer` by reference, so the reply must fire before call() returns.
  webview::Reply reply([&answer](webview::Answer given) { answer = std::move(given); });
  auto payload = webview::Payload::from_json(arguments);
  if (!payload) return {.ok = false, .body = "the arguments are no JSON object"};
  if (!app::invoke_handler(webview::Call{command, std::move(*payload), std::move(reply), app_})) {
    return {.ok = false, .body = "no such command: " + command};
  }
  return answer;
}

}  // namespace quillon::bench
