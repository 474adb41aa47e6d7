#pragma once
// The commands of the first-run page: is setup pending, mark it done, the default and the current
// vault folder, check a folder, pick one. Finalising the choice is in finalize_setup.h.

#include <expected>
#include <optional>
#include <string>

#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"
#include "vault/path_validation.h"

namespace quillon::app {

std::expected<bool, std::string> first_time_is_needed(AppState& state);
std::expected<void, std::string> first_time_complete(AppState& state);
std::expected<std::string, std::string> first_time_get_default_path();
std::string first_time_get_current_vault_path(AppState& state);
vault::PathValidationResult first_time_validate_path(std::string path);
// The chosen folder, or none when the user cancelled.
std::expected<std::optional<std::string>, std::string> first_time_pick_directory(AppState& state,
                                                                                const webview::AppHandle& app);

// A path as the interface gets it: bytes that are not UTF-8 become U+FFFD.
std::string path_for_interface(const std::filesystem::path& path);

}  // namespace quillon::app
