#pragma once
// The folder picker of a shell without a window of its own: `zenity --file-selection --directory`,
// used when zenity is on the PATH. Cancelling answers no folder; a zenity that fails or ends without
// an answer gives the dialog channel's error.

#include "platform/dialogs/folder_picker.h"

namespace quillon::dialogs {

// The folder chooser of `zenity`, for a shell without a window of its own.
class ZenityFolderPicker final : public FolderPicker {
 public:
  FolderAnswer pick_folder(const FolderRequest& request) override;
};

}  // namespace quillon::dialogs
