/*
 * Implements the shell's plug-ins, each a private class reached through its factory function. A
 * call takes the command's short name and answers with JSON text, with a plain error text, or with
 * nothing for a command the plug-in lacks. The dialog plug-in works through install() instead,
 * where it fills the application handle.
 */
#include "platform/webview/plugins.h"

#include "platform/dialogs/folder_pickers.h"
#include "platform/notifications.h"
#include "platform/opener.h"
#include "platform/webview/permissions.h"
#include "platform/webview/plugin_args.h"

namespace quillon::webview {

namespace {

// For a command that has no value to return; a successful answer's body has to be JSON.
constexpr std::string_view kNull = "null";

Answer done(const std::expected<void, std::string>& outcome) {
  if (!outcome) return {false, outcome.error()};
  return {true, std::string(kNull)};
}

// Joins "opener" and "open_url" into "plugin:opener|open_url", the form that argument errors
// quote.
std::string full_name(std::string_view plugin, std::string_view command) {
  return std::string(plugin_prefix) + std::string(plugin) + "|" + std::string(command);
}

class OpenerPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "opener"; }

  std::optional<Answer> call(std::string_view command, const Payload& arguments) override {
    if (command != "open_url") return std::nullopt;
    // The address is not matched against the scope here; check_plugin_command() does that, and has
    // to run first.
    auto url = text_argument(arguments, full_name(name(), command), "url");
    if (!url) return Answer{false, url.error()};
    return done(platform::open_url(*url));
  }
};

class DialogPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }

  std::optional<Answer> call(std::string_view, const Payload&) override { return std::nullopt; }

  void install(AppHandle& app, ShellWindow* window) override {
    // Without a window, a null picker is passed on and choose_folder_picker() decides.
    app.folder_picker = dialogs::choose_folder_picker(window ? window->folder_picker() : nullptr);
  }
};

class NotificationPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "notification"; }

  std::optional<Answer> call(std::string_view command, const Payload& arguments) override {
    if (command == "is_permission_granted") {
      return Answer{true, platform::can_show_notifications() ? "true" : "false"};
    }
    if (command == "request_permission") {
      // Asks nobody: the same check as above decides. The inner quotes make the answer a JSON
      // string, not a bare JSON boolean as above.
      return Answer{true, platform::can_show_notifications() ? "\"granted\"" : "\"denied\""};
    }
    if (command == "notify") return notify(full_name(name(), command), arguments);
    return std::nullopt;
  }

 private:
  static Answer notify(const std::string& command, const Payload& arguments) {
    auto title = text_argument(arguments, command, "title");
    if (!title) return {false, title.error()};
    auto body = text_argument(arguments, command, "body");
    if (!body) return {false, body.error()};
    // Tested after the arguments, so a malformed call hears about its arguments even where nothing
    // can be shown.
    if (!platform::can_show_notifications()) return {false, "notifications cannot be shown: notify-send is missing"};
    return done(platform::show_notification(*title, *body));
  }
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin() { return std::make_unique<OpenerPlugin>(); }

std::unique_ptr<Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

std::unique_ptr<Plugin> make_notification_plugin() { return std::make_unique<NotificationPlugin>(); }

}  // namespace quillon::webview
