#pragma once

#include "platform/dialogs/folder_picker.h"

namespace quillon::dialogs {

// The folder chooser of `zenity`, for a shell without a window of its own.
class ZenityFolderPicker final : public FolderPicker {
 public:
  FolderAnswer pick_folder(const FolderRequest& request) override;
};

}  // namespace quillon::dialogs
