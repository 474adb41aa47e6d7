/*
 * Opens the dialog on GTK's loop while the calling thread waits. pick_folder queues a
 * heap-allocated PendingDialog, show_dialog opens the chooser from it, and on_response sends the
 * answer that wakes the caller, then releases both.
 */
#include "platform/dialogs/gtk_folder_chooser.h"

#include "platform/runtime/one_shot.h"

#include <gtk/gtk.h>

namespace quillon::dialogs {

namespace {

using Chosen = std::optional<std::string>;

// Created in pick_folder and deleted in on_response, it holds its own copy of the request for as
// long as the dialog is open.
struct PendingDialog {
  GtkWindow* parent;
  FolderRequest request;
  runtime::OneShotSender<Chosen> answer;
};

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  // Stays empty for any response but accept, and for an accept without a file name; the caller
  // sees both as a cancel.
  Chosen chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* folder = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = folder;
      g_free(folder);
    }
  }
  pending->answer.send(std::move(chosen));
  delete pending;
  g_object_unref(dialog);
}

gboolean show_dialog(gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      pending->request.title.c_str(), pending->parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "Выбрать", "Отмена");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (!pending->request.starting_folder.empty()) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), pending->request.starting_folder.c_str());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  // Removes the idle source; otherwise the loop would call show_dialog again with the same pending
  // dialog.
  return G_SOURCE_REMOVE;
}

}  // namespace

FolderAnswer GtkFolderChooser::pick_folder(const FolderRequest& request) {
  auto [sender, receiver] = runtime::one_shot<Chosen>();
  // g_idle_add may be called from any thread, which is how the work gets onto the loop's thread.
  g_idle_add(show_dialog, new PendingDialog{parent_, request, std::move(sender)});
  auto chosen = receiver.receive();
  if (!chosen) return std::unexpected(dialog_channel_error(runtime::ChannelClosed::text));
  return *chosen;
}

}  // namespace quillon::dialogs
