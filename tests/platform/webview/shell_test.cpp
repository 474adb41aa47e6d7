// The builder's refusals and the set-up hook, without serving anything.
#include "platform/runtime/runtime.h"
#include "platform/webview/shell.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::webview;

namespace {

// A type of the test's own: states are looked up by type, so find<AppStateStandIn>() reaches the
// very object given to manage().
struct AppStateStandIn {
  int value = 0;
};

// At namespace scope, as context() hands out its address: a table local to that function would be
// gone by the time the builder uses it.
const AssetTable kNoAssets{};

ShellContext context() { return {&kNoAssets, "com.quillon.test", {"main", "test", 800, 600, true, {}}, {}}; }

bool unclaimed(Call) { return false; }

}  // namespace

TEST(ShellBuilder, TheSetupHookSeesTheManagedStateAndItsFailureStopsTheStart) {
  runtime::Runtime runtime;
  int seen = 0;
  // `seen` is filled through the capture and read after build() returns, so 7 shows that the hook
  // ran within build() and that the state was already in place.
  auto built = ShellBuilder(runtime)
                   .manage(std::make_shared<AppStateStandIn>(AppStateStandIn{7}))
                   .setup([&](const AppHandle& app) -> std::expected<void, std::string> {
                     seen = app.states->find<AppStateStandIn>()->value;
                     return {};
                   })
                   .invoke_handler(unclaimed)
                   .build(context(), {LaunchMode::headless, 0, {}});
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(seen, 7);
  EXPECT_TRUE((*built)->handle().folder_picker == nullptr) << "no dialog plug-in was registered";

  // The hook's error text becomes the error of build() word for word, without a prefix.
  auto failed = ShellBuilder(runtime)
                    .setup([](const AppHandle&) -> std::expected<void, std::string> { return std::unexpected("no sender"); })
                    .invoke_handler(unclaimed)
                    .build(context(), {LaunchMode::headless, 0, {}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no sender");
}

TEST(ShellBuilder, RefusesASecondStateOfOneType) {
  runtime::Runtime runtime;
  // manage() returns the builder for chaining, so the clash of the two objects comes to light only
  // at build().
  auto built = ShellBuilder(runtime)
                   .manage(std::make_shared<AppStateStandIn>())
                   .manage(std::make_shared<AppStateStandIn>())
                   .invoke_handler(unclaimed)
                   .build(context(), {LaunchMode::headless, 0, {}});
  ASSERT_FALSE(built);
  EXPECT_NE(built.error().find("is managed already"), std::string::npos);
}

TEST(ShellBuilder, APortThatIsTakenIsNamed) {
  runtime::Runtime runtime;
  // Port 0 names no port; the one really bound is read back below. `first` has to live to the end
  // of the test, as it keeps that port taken for the two later builds.
  auto first = ShellBuilder(runtime).invoke_handler(unclaimed).build(context(), {LaunchMode::headless, 0, {}});
  ASSERT_TRUE(first);
  const int port = (*first)->port();
  auto second = ShellBuilder(runtime).invoke_handler(unclaimed).build(context(), {LaunchMode::headless, port, {}});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "cannot listen on 127.0.0.1:" + std::to_string(port));
  // Without --port, a remembered port that is taken gives way to another.
  auto third = ShellBuilder(runtime).invoke_handler(unclaimed).build(context(), {LaunchMode::headless, 0, {}});
  ASSERT_TRUE(third) << third.error();
  EXPECT_NE((*third)->port(), port);
}
