/*
 * Builds the GTK window around a web view and runs it on GTK's main loop. Destroying the window is
 * what ends the loop: the user's closing it and quit() both lead to the "destroy" handler, which
 * makes run() return. quit() itself only queues the destruction, so the work is done by the loop's
 * thread.
 */
#include "platform/webview/window_gtk.h"

#include "platform/dialogs/gtk_folder_chooser.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>

namespace quillon::webview {

namespace {

GdkPixbuf* icon_pixbuf(const WindowIcon& icon) {
  // The pixel data must match the size exactly: a 2 by 2 icon needs 16 bytes. Widening before the
  // multiplication keeps large sizes from wrapping in 32 bits. An icon that is empty or does not
  // match is left out, and the window opens without it.
  if (icon.rgba.size() != static_cast<size_t>(icon.width) * icon.height * 4 || icon.rgba.empty()) return nullptr;
  // g_bytes_new copies the pixels, so the pixbuf does not depend on how long the settings live.
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

WebKitWebView* make_web_view(const std::optional<std::filesystem::path>& data_folder) {
  if (!data_folder) return WEBKIT_WEB_VIEW(webkit_web_view_new());
  const std::string data = (*data_folder / "webkit").string();
  const std::string cache = (*data_folder / "webkit-cache").string();
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, as the view does to the context, so ours
  // are dropped at once.
  g_object_unref(manager);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  g_object_unref(context);
  return WEBKIT_WEB_VIEW(view);
}

class GtkShellWindow final : public ShellWindow {
 public:
  GtkShellWindow(const WindowSettings& settings, const std::string& address,
                 const std::optional<std::filesystem::path>& data_folder) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, settings.title.c_str());
    gtk_window_set_default_size(window_, static_cast<int>(settings.width), static_cast<int>(settings.height));
    gtk_window_set_resizable(window_, settings.resizable);
    gtk_window_set_role(window_, settings.label.c_str());
    if (GdkPixbuf* icon = icon_pixbuf(settings.icon)) {
      gtk_window_set_icon(window_, icon);
      g_object_unref(icon);
    }
    // Closing the window ends the loop, and with it the application.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
    WebKitWebView* view = make_web_view(data_folder);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, address.c_str());
    gtk_widget_show_all(GTK_WIDGET(window_));
    gtk_window_present(window_);
  }

  void run() override { gtk_main(); }

  void quit() override {
    // quit() may be called more than once and from several threads; only the first call queues the
    // destruction, as a second would reach a window already destroyed.
    if (quitting_.exchange(true)) return;
    // GTK is only touched on its own thread.
    g_idle_add(
        +[](gpointer window) {
          gtk_widget_destroy(GTK_WIDGET(window));
          // Removing the source makes the callback run once.
          return gboolean(G_SOURCE_REMOVE);
        },
        window_);
  }

  std::shared_ptr<dialogs::FolderPicker> folder_picker() override {
    return std::make_shared<dialogs::GtkFolderChooser>(window_);
  }

 private:
  GtkWindow* window_ = nullptr;
  std::atomic<bool> quitting_{false};
};

}  // namespace

// gtk_init_check also initialises GTK, which the widgets need, and returns false where gtk_init
// would end the process.
bool gtk_display_available() { return gtk_init_check(nullptr, nullptr); }

std::expected<std::unique_ptr<ShellWindow>, std::string> open_gtk_window(
    const WindowSettings& settings, const std::string& address, const std::optional<std::filesystem::path>& data_folder) {
  return std::make_unique<GtkShellWindow>(settings, address, data_folder);
}

}  // namespace quillon::webview
