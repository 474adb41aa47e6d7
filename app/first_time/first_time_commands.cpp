/*
 * Forwards each command to the code that owns the answer, the setup flag or the vault library, and
 * turns its paths and errors into strings for the interface.
 */
#include "app/first_time/first_time_commands.h"

#include "app/first_time/setup_flag.h"
#include "core/text/utf8.h"
#include "vault/bootstrap.h"

namespace quillon::app {

std::string path_for_interface(const std::filesystem::path& path) { return text::decode_lossy(path.native()); }

std::expected<bool, std::string> first_time_is_needed(AppState& state) { return setup_is_pending(*state.db); }

std::expected<void, std::string> first_time_complete(AppState& state) { return mark_setup_done(*state.db); }

std::expected<std::string, std::string> first_time_get_default_path() {
  auto folder = vault::default_vault_dir();
  // Only the error's text crosses to the interface; its code is dropped here.
  if (!folder) return std::unexpected(folder.error().message());
  return path_for_interface(*folder);
}

std::string first_time_get_current_vault_path(AppState& state) { return path_for_interface(state.vault_root); }

vault::PathValidationResult first_time_validate_path(std::string path) { return vault::validate_vault_path(path); }

std::expected<std::optional<std::string>, std::string> first_time_pick_directory(AppState& state,
                                                                                const webview::AppHandle& app) {
  // A handle may carry no picker. That gives an error instead of the empty optional, which already
  // means that the user cancelled.
  if (!app.folder_picker) return std::unexpected(dialogs::dialog_channel_error("channel closed"));
  return app.folder_picker->pick_folder({"Выберите папку для Vault", state.vault_root});
}

}  // namespace quillon::app
