#pragma once
// `first_time_finalize_setup`: the first-run page's last step. Either the user keeps the vault
// folder in use, which only marks setup done, or the vault is copied into an empty folder that
// bootstrap.json names from then on. A relocation takes effect at the next start: the running
// process keeps the old vault open until then.

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::app {

struct VaultRelocationResult {
  bool relocated = false;
  bool restart_required = false;  // always equal to `relocated`
  // The chosen folder as the caller gave it when relocated, else the current vault folder.
  std::string new_path;

  static const json::RecordTable& json_table();
};

// Refuses a folder with validation errors or one that is not empty. A relocation copies the
// database (from the live connection), the profile and the token files, marks setup done in the
// copy, points bootstrap.json at the copy and only then marks setup done in the current vault, so a
// relocation that fails part-way leaves setup pending and the current vault as it was. What a
// failed copy put into the chosen folder stays there.
std::expected<VaultRelocationResult, std::string> first_time_finalize_setup(std::string chosen_path,
                                                                            AppState& state);

}  // namespace quillon::app
