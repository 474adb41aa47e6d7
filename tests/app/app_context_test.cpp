#include "app/app_context.h"
#include "platform/webview/embedded_assets.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(context->icon.rgba.size(), 262144u);
}

TEST(AppContext, SemanticVersions) {
  auto full = parse_semantic_version("1.20.3-beta.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->minor, 20u);
  EXPECT_EQ(full->pre_release, "beta.1");
  EXPECT_EQ(full->build, "build.5");
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "a.b.c", "1..3"}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

TEST(AppContextDeathTest, BrokenInterfaceBuildStopsWith101) {
  const webview::AssetTable without_page{};
  EXPECT_EXIT(build_app_context_or_stop(without_page), testing::ExitedWithCode(101), "index.html");
}
