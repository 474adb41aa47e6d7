/*
 * Checks the process helpers against the system's own answers, with a real child process for the
 * change from alive to ended.
 */
#include "platform/system/process_info.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/system_test_support.h"

namespace quillon::platform {
namespace {

TEST(ProcessInfo, CurrentProcessIsAlive) {
  EXPECT_EQ(current_process_id(), static_cast<std::uint32_t>(::getpid()));
  EXPECT_TRUE(is_process_alive(current_process_id()));
}

TEST(ProcessInfo, ChildIsAliveUntilItEnds) {
  testing::WaitingChild child;
  EXPECT_TRUE(is_process_alive(child.pid()));
  child.end();
  EXPECT_FALSE(is_process_alive(child.pid()));
}

// kill() reads these as process groups; they must never count as a live holder.
TEST(ProcessInfo, IdsThatNameNoSingleProcessAreNotAlive) {
  // Read as a signed 32-bit id, 0xFFFFFFFF is -1 and 0x80000000 the lowest negative number.
  for (std::uint32_t pid : {0u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_FALSE(is_process_alive(pid)) << pid;
}

TEST(ProcessInfo, HostNameIsTheSystemsName) {
  char name[256] = {};
  // One byte less than the buffer, so the last zero stays as terminator.
  ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
  EXPECT_EQ(current_host_name(), name);
}

}  // namespace
}  // namespace quillon::platform
