#pragma once
// The folder pickers besides the window's own, and the choice among them.

#include "platform/dialogs/folder_picker.h"

#include <memory>
#include <mutex>
#include <vector>

namespace quillon::dialogs {

// Answers every request with one scripted answer (a folder, or nothing for a cancel) and keeps
// the requests: the picker of tests and of QUILLON_FAKE_FOLDER_PICK.
class ScriptedFolderPicker final : public FolderPicker {
 public:
  explicit ScriptedFolderPicker(std::optional<std::string> answer) : answer_(std::move(answer)) {}
  FolderAnswer pick_folder(const FolderRequest& request) override;
  std::vector<FolderRequest> requests() const;

 private:
  std::optional<std::string> answer_;
  mutable std::mutex mutex_;
  std::vector<FolderRequest> requests_;
};

// No way to show a dialog: every request fails as a dialog that went away without an answer.
class UnavailableFolderPicker final : public FolderPicker {
 public:
  FolderAnswer pick_folder(const FolderRequest& request) override;
};

inline constexpr char fake_folder_pick_variable[] = "QUILLON_FAKE_FOLDER_PICK";

// QUILLON_FAKE_FOLDER_PICK when it is set (empty: a cancel), else the window's picker when there
// is a window, else zenity when it is installed, else none that works.
std::shared_ptr<FolderPicker> choose_folder_picker(std::shared_ptr<FolderPicker> window_picker);

}  // namespace quillon::dialogs
