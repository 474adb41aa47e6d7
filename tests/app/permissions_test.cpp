/*
 * Fixes what the page of the main window may call and how the shell is set up around it. The
 * resolved permission table is compared by total, by a tally for each plugin, by sample commands
 * on both sides of the line and by the URL scope. A second test builds the application context
 * from the embedded assets and checks the shell description derived from it. The total of 110
 * appears in both tests, so a granted or withdrawn command changes both, along with its plugin's
 * tally.
 */
#include "app/app_context.h"
#include "platform/webview/embedded_assets.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillon;

TEST(Permissions, TheResolvedTableOfTheWindowMain) {
  const webview::PermissionTable table = resolved_permissions();
  std::map<std::string, int> per_plugin;
  for (const auto& [command, grants] : table.commands) {
    ASSERT_TRUE(command.starts_with("plugin:")) << command;
    // Keys read plugin:NAME|COMMAND. In "plugin:event|listen" the bar is at 12, so substr(7, 5)
    // gives "event".
    ++per_plugin[command.substr(7, command.find('|') - 7)];
    ASSERT_EQ(grants.size(), 1u) << command;
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << command;
    EXPECT_TRUE(grants[0].local_only) << command;
  }
  EXPECT_EQ(table.commands.size(), 110u);
  // The tallies add up to the 110 above.
  EXPECT_EQ(per_plugin, (std::map<std::string, int>{{"app", 7}, {"dialog", 3}, {"event", 4}, {"image", 5}, {"menu", 22},
                                                     {"notification", 16}, {"opener", 2}, {"path", 8}, {"resources", 1},
                                                     {"tray", 11}, {"webview", 4}, {"window", 27}}));
  for (const char* used : {"plugin:event|listen", "plugin:event|unlisten", "plugin:opener|open_url",
                           "plugin:notification|is_permission_granted", "plugin:notification|request_permission",
                           "plugin:notification|notify", "plugin:window|close"}) {
    EXPECT_TRUE(table.commands.contains(used)) << used;
  }
  for (const char* refused : {"plugin:window|set_size", "plugin:window|hide", "plugin:window|show",
                              "plugin:opener|open_path", "plugin:webview|create_webview_window", "plugin:fs|read_file"}) {
    EXPECT_FALSE(table.commands.contains(refused)) << refused;
  }
  std::vector<std::string> scope;
  for (const auto& entry : table.opener_scope) scope.push_back(entry.url);
  EXPECT_EQ(scope, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

TEST(Permissions, TheShellIsBuiltFromTheContext) {
  auto context = build_app_context(webview::embedded_asset_table());
  ASSERT_TRUE(context);
  const webview::ShellContext shell = shell_context(*context);
  EXPECT_EQ(shell.assets, &webview::embedded_asset_table());
  EXPECT_EQ(shell.identifier, "com.quillon.bi");
  EXPECT_EQ(shell.window.label, "main");
  EXPECT_EQ(shell.window.title, "quillon_app_bi");
  EXPECT_EQ(shell.window.width, 1500.0);
  EXPECT_EQ(shell.window.height, 1000.0);
  EXPECT_TRUE(shell.window.resizable);
  // At four bytes a pixel this is 65536 pixels, as in a 256 by 256 image.
  EXPECT_EQ(shell.window.icon.rgba.size(), 262144u);
  EXPECT_EQ(shell.permissions.commands.size(), 110u);
}
