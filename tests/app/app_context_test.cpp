/*
 * Pins down the start-up configuration from which the webview shell is built. An asset table goes
 * into build_app_context, which gives a context or an error, and shell_context turns that context
 * into the form the shell takes, with window size and icon carried through. The permission table
 * comes from resolved_permissions without a context, and the last test expects the same 110
 * commands in the shell. A change to the configuration or to the grants has to be repeated in the
 * literal values here.
 */
#include "app/app_context.h"
#include "platform/webview/embedded_assets.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillon;

TEST(AppContext, FixedConfiguration) {
  auto context = build_app_context(webview::embedded_asset_table());
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context->config.identifier, "com.quillon.bi");
  EXPECT_EQ(context->config.product_name, "quillon_app_bi");
  EXPECT_EQ(context->package.name, "quillon_app_bi");
  EXPECT_EQ(context->package.package_name, "quillon_app_bi");
  EXPECT_EQ(context->config.version, "0.1.0");
  const SemanticVersion& version = context->package.version;
  EXPECT_EQ(std::tie(version.major, version.minor, version.patch), std::make_tuple(0u, 1u, 0u));
  EXPECT_TRUE(version.pre_release.empty());
  EXPECT_TRUE(version.build.empty());
  // Compares addresses, so the context must point at the caller's table and not at a copy; the
  // table has to outlive the context.
  EXPECT_EQ(context->assets, &webview::embedded_asset_table());

  ASSERT_EQ(context->config.windows.size(), 1u);
  const WindowConfig& window = context->config.windows.front();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "quillon_app_bi");
  EXPECT_EQ(window.page, "index.html");
  EXPECT_EQ(window.inner_size.width, 1500.0);
  EXPECT_EQ(window.inner_size.height, 1000.0);
  EXPECT_FALSE(window.min_size);
  EXPECT_FALSE(window.max_size);
  EXPECT_TRUE(window.resizable && window.maximizable && window.minimizable && window.closable);
  EXPECT_TRUE(window.visible && window.focused && window.decorations);
  EXPECT_FALSE(window.native_file_drop);

  EXPECT_EQ(context->icon.width, 256u);
  EXPECT_EQ(context->icon.height, 256u);
  // Four bytes per pixel: 256 × 256 × 4 = 262144.
  EXPECT_EQ(context->icon.rgba.size(), 262144u);
}

TEST(AppContext, SemanticVersions) {
  auto full = parse_semantic_version("1.20.3-beta.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->minor, 20u);
  EXPECT_EQ(full->pre_release, "beta.1");
  EXPECT_EQ(full->build, "build.5");
  // A version needs exactly three numeric parts; "01.2.3" fails on its leading zero and "1..3" on
  // its empty middle part.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "a.b.c", "1..3"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

// The death test runs the call in a child process, since it ends the process; the exit code must
// be 101 and the error output must mention index.html, the page absent from the empty table.
TEST(AppContextDeathTest, BrokenInterfaceBuildStopsWith101) {
  const webview::AssetTable without_page{};
  EXPECT_EXIT(build_app_context_or_stop(without_page), testing::ExitedWithCode(101), "index.html");
}

TEST(Permissions, TheResolvedTableOfTheWindowMain) {
  const webview::PermissionTable table = resolved_permissions();
  std::map<std::string, int> per_plugin;
  for (const auto& [command, grants] : table.commands) {
    ASSERT_TRUE(command.starts_with("plugin:")) << command;
    // Cuts the plugin name out of the command: "plugin:" is 7 characters long, and in
    // "plugin:event|listen" the bar stands at 12, so 12 - 7 = 5 characters give "event".
    ++per_plugin[command.substr(7, command.find('|') - 7)];
    ASSERT_EQ(grants.size(), 1u) << command;
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"}) << command;
    EXPECT_TRUE(grants[0].local_only) << command;
  }
  // The per-plugin counts below add up to this total, so a new grant changes both.
  EXPECT_EQ(table.commands.size(), 110u);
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
  // The scope is compared as a list, so the order of its entries counts too.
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
  EXPECT_EQ(shell.window.icon.rgba.size(), 262144u);
  EXPECT_EQ(shell.permissions.commands.size(), 110u);
}
