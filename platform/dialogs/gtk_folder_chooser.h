#pragma once

#include "platform/dialogs/folder_picker.h"

typedef struct _GtkWindow GtkWindow;

namespace quillon::dialogs {

// GTK's folder chooser over the window. The dialog is made and answered on GTK's thread; the
// caller waits for its answer on a one-shot channel, so the window's loop never blocks.
class GtkFolderChooser final : public FolderPicker {
 public:
  explicit GtkFolderChooser(GtkWindow* parent) : parent_(parent) {}
  FolderAnswer pick_folder(const FolderRequest& request) override;

 private:
  GtkWindow* parent_;
};

}  // namespace quillon::dialogs
