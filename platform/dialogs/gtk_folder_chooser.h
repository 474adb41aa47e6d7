#pragma once
// The folder picker of a window of our own (platform/webview/window_gtk.cpp makes it): GTK's
// folder chooser, opened over that window; platform/dialogs/folder_pickers.h chooses among the
// pickers.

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
