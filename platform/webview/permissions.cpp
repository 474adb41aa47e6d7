/*
 * Decides whether a window may run a shell command by looking the command up in a grant table, and
 * refuses what the table does not name. The open-url command must pass a second test, its address
 * against the scope patterns. Window labels and addresses are both matched with glob_match().
 */
#include "platform/webview/permissions.h"

#include "platform/webview/plugin_args.h"

#include <algorithm>
#include <fmt/format.h>

namespace quillon::webview {

bool glob_match(std::string_view pattern, std::string_view text) {
  const auto star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == text;
  // For "a*c" against "abbc", the "a" is cut off both, then "c" is tried on "bbc", "bc" and "c",
  // where it matches.
  if (!text.starts_with(pattern.substr(0, star))) return false;
  pattern.remove_prefix(star + 1);
  text.remove_prefix(star);
  // The star takes as little as it can; each later piece is tried at every place that follows.
  for (size_t skip = 0; skip <= text.size(); ++skip) {
    if (glob_match(pattern, text.substr(skip))) return true;
  }
  return false;
}

std::expected<void, std::string> check_plugin_command(const PermissionTable& table, std::string_view window_label,
                                                      bool local_page, std::string_view command,
                                                      const Payload& arguments) {
  const auto entry = table.commands.find(command);
  const bool granted =
      entry != table.commands.end() && std::any_of(entry->second.begin(), entry->second.end(), [&](const Grant& grant) {
        // One grant has to satisfy both conditions; the page's origin fitting one grant and the
        // window another is not enough.
        return (local_page || !grant.local_only) &&
               std::any_of(grant.windows.begin(), grant.windows.end(),
                           [&](const std::string& pattern) { return glob_match(pattern, window_label); });
      });
  if (!granted) return std::unexpected(fmt::format("{} not allowed: not granted to the window {}", command, window_label));
  if (command != open_url_command) return {};
  auto url = text_argument(arguments, command, "url");
  if (!url) return std::unexpected(url.error());
  // An empty scope matches nothing, so every address is then refused.
  const bool in_scope = std::any_of(table.opener_scope.begin(), table.opener_scope.end(),
                                    [&](const ScopeEntry& entry) { return glob_match(entry.url, *url); });
  if (!in_scope) return std::unexpected(fmt::format("{} not allowed: the address is outside the opener's scope", command));
  return {};
}

}  // namespace quillon::webview
