#pragma once
// The user's known folders, found by the XDG rules. None of these creates a folder. Each answers
// none when it cannot be determined (no usable HOME and, for the configuration folder, no usable
// $XDG_CONFIG_HOME either). A variable that is empty or holds a relative path counts as unset.

#include <filesystem>
#include <optional>

namespace quillon::platform {

// Roaming application data: $XDG_CONFIG_HOME, else $HOME/.config.
std::optional<std::filesystem::path> roaming_app_data_dir();
// Local application data: $XDG_DATA_HOME, else $HOME/.local/share.
std::optional<std::filesystem::path> local_app_data_dir();

// The configured XDG Documents and Downloads folders (XDG_DOCUMENTS_DIR / XDG_DOWNLOAD_DIR of
// user-dirs.dirs in the roaming folder, as `xdg-user-dir` answers them), else $HOME/Documents and
// $HOME/Downloads. A folder configured as HOME itself counts as not configured.
std::optional<std::filesystem::path> documents_dir();
std::optional<std::filesystem::path> downloads_dir();

}  // namespace quillon::platform
