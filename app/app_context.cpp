/*
 * Puts together the constants the shell starts from and checks the two things that can be wrong at
 * run time: the presence of the page in the embedded assets and the form of the version text.
 * `build_app_context` runs both checks before it fills anything, then gathers the window settings,
 * the parsed version, the drawn icon and the permission table into one `AppContext`.
 * `shell_context` later narrows that context to the few values the shell takes. The window label
 * "main" ties the parts together, because every grant is issued to that name.
 */
#include "app/app_context.h"

#include "app/fatal_stop.h"

#include <fmt/format.h>

#include <charconv>
#include <string_view>
#include <vector>

namespace quillon {

namespace {

// Serves as product name, window title and both package names, so a change here shows in all four
// places.
constexpr const char* kProductName = "quillon_app_bi";

WindowConfig main_window() {
  WindowConfig window;
  // `resolved_permissions` grants each command to the label "main". Renaming the window here alone
  // would leave the page without its commands.
  window.label = "main";
  window.page = "index.html";
  window.title = kProductName;
  window.inner_size = {1500.0, 1000.0};
  return window;
}

// Puts exactly one window in the list. `shell_context` relies on that when it takes
// `windows.front()` without testing for an empty list.
AppConfig app_config() {
  AppConfig config;
  config.product_name = kProductName;
  config.version = APP_VERSION;
  config.identifier = "com.quillon.bi";
  config.windows = {main_window()};
  config.frontend_dist = "../dist";
  config.dev_url = "http://localhost:1420";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  return config;
}

// Holds views, not strings. They stay valid because the table below is filled from string
// literals; a name built at run time would dangle.
struct PluginCommands {
  std::string_view plugin;
  std::vector<std::string_view> commands;
};

// Every command of the default permission sets that were granted, by plug-in.
const std::vector<PluginCommands>& granted_commands() {
  // Built on the first call and shared afterwards. Names may repeat across plug-ins, such as `new`
  // under image, menu and tray, since the key made later includes the plug-in. A command left out
  // here gets no entry in the permission table.
  static const std::vector<PluginCommands> granted = {
      {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "shell_version"}},
      {"dialog", {"message", "open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"notification",
       {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active", "get_pending",
        "is_permission_granted", "list_channels", "notify", "permission_state", "register_action_types",
        "register_listener", "remove_active", "request_permission", "show"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"available_monitors", "close", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
        "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
        "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
        "scale_factor", "theme", "title"}},
  };
  return granted;
}

// Accepts plain decimal digits only. `from_chars` reports an empty text or one above 64 bits as an
// error and reads no sign for an unsigned value, and the comparison with the end refuses trailing
// characters, as in "1x".
std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // A lone "0" is a valid part, but "01" is refused.
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  return value;
}

}  // namespace

// Cuts the text from the right end inwards. For "1.2.3-rc.1+b-5" the build becomes "b-5", the
// pre-release "rc.1", and "1.2.3" is left for the loop.
std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // The build goes first because it may contain a dash of its own, which the pre-release search
  // would otherwise take as its start.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = text.substr(plus + 1);
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = text.substr(dash + 1);
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (size_t i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::unexpected("malformed version");
    const auto number = parse_number(text.substr(0, dot));
    if (!number) return std::unexpected("malformed version");
    *parts[i] = *number;
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  }
  return version;
}

webview::PermissionTable resolved_permissions() {
  webview::PermissionTable table;
  for (const auto& [plugin, commands] : granted_commands()) {
    for (const auto command : commands) {
      // Keys have the form `plugin:event|listen`. Assignment means that a command listed twice
      // under one plug-in still gives a single entry.
      table.commands[fmt::format("plugin:{}|{}", plugin, command)] = {webview::Grant{{"main"}, true}};
    }
  }
  table.opener_scope = {{"mailto:*"}, {"tel:*"}, {"http://*"}, {"https://*"}};
  return table;
}

// Needs a context from `build_app_context`, as a default one has no window. Of the window's
// settings only the label, title, inner size and resizability are passed on; changing another
// field of `WindowConfig` has no effect through this path.
webview::ShellContext shell_context(const AppContext& context) {
  const WindowConfig& window = context.config.windows.front();
  return {context.assets,
          context.config.identifier,
          {window.label, window.title, window.inner_size.width, window.inner_size.height, window.resizable,
           context.icon},
          context.permissions};
}

std::expected<AppContext, std::string> build_app_context(const webview::AssetTable& assets) {
  if (!assets.find("/index.html")) {
    return std::unexpected("the embedded interface has no /index.html");
  }
  auto version = parse_semantic_version(APP_VERSION);
  if (!version) return std::unexpected(version.error());
  AppContext context;
  context.config = app_config();
  // Keeps the address of the caller's table, so the table must outlive the context and everything
  // that uses this pointer.
  context.assets = &assets;
  context.icon = draw_window_icon();
  // Filled by position in the order of `PackageInfo`: name, version, package name, authors,
  // description. Four of the five are strings, so a swap would still compile.
  context.package = {kProductName, *version, kProductName, "quillon", "quillon_app_bi"};
  context.permissions = resolved_permissions();
  return context;
}

AppContext build_app_context_or_stop(const webview::AssetTable& assets) {
  auto context = build_app_context(assets);
  // `fatal_stop` must not return, because the next line reads the context without another test.
  if (!context) fatal_stop("failed to build the application context: " + context.error(), 101);
  return std::move(*context);
}

}  // namespace quillon
