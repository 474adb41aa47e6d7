/*
 * Implements the two pickers that show no dialog, and the choice among all of them, which returns
 * the first that applies. The choice ends in a picker that fails each request, so the result is
 * never null.
 */
#include "platform/dialogs/folder_pickers.h"

#include "platform/dialogs/zenity_folder_picker.h"
#include "platform/process.h"
#include "platform/runtime/one_shot.h"

#include <cstdlib>

namespace quillon::dialogs {

FolderAnswer ScriptedFolderPicker::pick_folder(const FolderRequest& request) {
  // The lock lets one thread read the requests while another is picking.
  std::lock_guard lock(mutex_);
  requests_.push_back(request);
  return answer_;
}

std::vector<FolderRequest> ScriptedFolderPicker::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

FolderAnswer UnavailableFolderPicker::pick_folder(const FolderRequest&) {
  return std::unexpected(dialog_channel_error(runtime::ChannelClosed::text));
}

std::shared_ptr<FolderPicker> choose_folder_picker(std::shared_ptr<FolderPicker> window_picker) {
  // Tested first, so the variable overrides even a window's real dialog.
  if (const char* scripted = std::getenv(fake_folder_pick_variable)) {
    return std::make_shared<ScriptedFolderPicker>(*scripted ? std::optional<std::string>(scripted) : std::nullopt);
  }
  if (window_picker) return window_picker;
  if (platform::is_on_path("zenity")) return std::make_shared<ZenityFolderPicker>();
  return std::make_shared<UnavailableFolderPicker>();
}

}  // namespace quillon::dialogs
