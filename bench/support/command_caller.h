#pragma once
// The shell's part of a command called as the page calls it: one state holding the vault's database
// (and its folder, for the commands that read the vault's files), the call handed to the dispatcher,
// a task run at once on the calling thread, the answer kept.

#include <filesystem>
#include <memory>
#include <string>

#include "app/db/database.h"
#include "app/state/app_state.h"
#include "platform/webview/call.h"

namespace quillon::bench {

class CommandCaller {
 public:
  explicit CommandCaller(std::shared_ptr<db::Database> database, std::filesystem::path vault_root = {});

  // `arguments` the JSON object of the call's arguments.
  webview::Answer call(const std::string& command, const std::string& arguments) const;

 private:
  webview::AppHandle app_;
};

}  // namespace quillon::bench
