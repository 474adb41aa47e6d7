#pragma once
// What the application says of itself to the shell: its name, version and identifier, its one
// window, its package, the grants of the page's commands and the embedded interface. Built once at
// start from the asset table (app/run.cpp) and read only afterwards; building fails only for an
// interface build that cannot serve the page, and the start's form stops the process instead.

#include "app/window_icon.h"
#include "platform/webview/assets.h"
#include "platform/webview/permissions.h"
#include "platform/webview/shell_context.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // empty: none
  std::string build;        // empty: none
};

struct LogicalSize {
  double width = 0;
  double height = 0;
};

// The one window of the application. Settings that stay at the shell's defaults are not listed.
struct WindowConfig {
  std::string label;
  std::string page;  // a path of the embedded assets
  std::string title;
  bool created_at_start = true;
  LogicalSize inner_size;
  bool centered = false;
  std::optional<LogicalSize> min_size;
  std::optional<LogicalSize> max_size;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  // Off: dropped files reach the page as ordinary drag-and-drop events, which its drop zones need.
  bool native_file_drop = false;
  bool javascript = true;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  bool global_shell_interface = true;
  std::optional<std::string> content_security_policy;  // none is configured
  bool asset_protocol = false;
  std::string frontend_dist;
  std::string dev_url;
  std::vector<std::string> bundle_icons;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string package_name;
  std::string authors;
  std::string description;
};

struct AppContext {
  AppConfig config;
  const webview::AssetTable* assets = nullptr;
  WindowIcon icon;
  PackageInfo package;
  // The grants of the shell's plug-in commands to the window "main".
  webview::PermissionTable permissions;
};

inline constexpr const char* APP_VERSION = "0.1.0";

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

// Fails only for an asset table that cannot serve the page (a broken interface build).
std::expected<AppContext, std::string> build_app_context(const webview::AssetTable& assets);

// The page's grants: the default sets of the shell's core, opener, dialog and notification
// plug-ins and the window's close, resolved into 110 allowed commands for the window "main", and
// the opener's scope (mailto, tel, http and https addresses).
webview::PermissionTable resolved_permissions();

// What the shell is built from: the assets, the identifier, the window and the grants.
webview::ShellContext shell_context(const AppContext& context);

// The start's form: a failure writes one line to standard error and ends the process with 101.
AppContext build_app_context_or_stop(const webview::AssetTable& assets);

}  // namespace quillon
