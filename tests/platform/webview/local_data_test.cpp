/*
 * Checks how the shell's data folder follows from the environment, and that a port remembered
 * there is read back, or counts as absent when the file holds no usable number.
 */
#include "platform/webview/local_data.h"
#include "tests/support/system_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace quillon::webview;
using namespace quillon::testing;

TEST(LocalData, TheFolderFollowsXdg) {
  {
    ScopedEnv data_home("XDG_DATA_HOME", "/x/data");
    EXPECT_EQ(shell_data_folder("com.quillon.bi"), "/x/data/com.quillon.bi");
  }
  ScopedEnv home("HOME", "/home/u");
  for (const char* unusable : {"", "relative/data"}) {
    ScopedEnv data_home("XDG_DATA_HOME", unusable);
    EXPECT_EQ(shell_data_folder("com.quillon.bi"), "/home/u/.local/share/com.quillon.bi") << unusable;
  }
}

TEST(LocalData, ThePortOfThePreviousStart) {
  const TempFolder temp;
  // Not made yet: remembering the port makes it.
  const auto folder = temp.path() / "data";
  EXPECT_EQ(remembered_port(folder), std::nullopt);
  remember_port(folder, 51234);
  EXPECT_EQ(remembered_port(folder), 51234);
  // 70000 is past 65535, the highest port; cut to 16 bits it would pass as 4464, so the range has
  // to be checked before narrowing.
  for (const char* garbage : {"", "abc", "0", "70000", "-5"}) {
    std::ofstream(folder / "last_port") << garbage;
    EXPECT_EQ(remembered_port(folder), std::nullopt) << garbage;
  }
}
