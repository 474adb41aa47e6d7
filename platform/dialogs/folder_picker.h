#pragma once
// The dialog service of the shell: a folder picker that native commands open over the window.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillon::dialogs {

struct FolderRequest {
  std::string title;
  std::filesystem::path starting_folder;
};

// The chosen folder, nothing when the user cancelled, or the error text "dialog channel error: "
// followed by the cause ("channel closed" when the dialog went away without an answer).
using FolderAnswer = std::expected<std::optional<std::string>, std::string>;

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // Blocks the calling thread until the user answers; never call it on the event loop's thread.
  virtual FolderAnswer pick_folder(const FolderRequest& request) = 0;
};

// The error of a dialog whose answer channel failed, with its cause.
std::string dialog_channel_error(std::string_view cause);

}  // namespace quillon::dialogs
