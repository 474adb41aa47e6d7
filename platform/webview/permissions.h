#pragma once
// The grants of the shell's own commands ("plugin:<plug-in>|<command>") to the page, resolved at
// build time into a table. The application's own commands are not part of it and never checked.

#include "platform/webview/call.h"

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::webview {

struct Grant {
  std::vector<std::string> windows;  // window labels; "*" matches any text
  bool local_only = true;            // only a page of the embedded assets
};

// One address pattern the opener may open; "*" matches any text.
struct ScopeEntry {
  std::string url;
};

struct PermissionTable {
  std::map<std::string, std::vector<Grant>, std::less<>> commands;
  std::vector<ScopeEntry> opener_scope;
};

inline constexpr std::string_view plugin_prefix = "plugin:";
inline constexpr std::string_view open_url_command = "plugin:opener|open_url";

// Nothing when the page of `window_label` may run `command` (with these arguments: an address the
// opener opens must match its scope), else the refusal text. `local_page`: the page is one of the
// embedded assets.
std::expected<void, std::string> check_plugin_command(const PermissionTable& table, std::string_view window_label,
                                                      bool local_page, std::string_view command,
                                                      const Payload& arguments);

// A pattern whose "*" stands for any text, matched against the whole of `text`.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace quillon::webview
