// Asynchronous commands run as detached tasks: claimed at once, answered when the task runs. The
// example is sync_reputation_now without a profile file, whose task answers its early refusal; no
// command here finds a token, so none reaches a marketplace.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/dispatch/command_table.h"
#include "tests/app/support/invoke_harness.h"
#include "vault/vault_layout.h"

namespace quillon::app {
namespace {

using testing::CallRecord;
using testing::InvokeHarness;
using testing::TaskRunner;
using ::testing::StartsWith;

class AsyncCommands : public ::testing::Test {
 protected:
  AsyncCommands() {
    // The path is set once per process: an earlier test's profile may be there.
    std::filesystem::remove(vault::profile_file_path());
  }
};

TEST_F(AsyncCommands, AreClaimedAtOnceAndAnsweredByTheirTask) {
  InvokeHarness harness(InvokeHarness::start_state(), TaskRunner::manual);
  const auto connect = harness.start("sync_reputation_now");
  EXPECT_TRUE(connect->claimed());
  EXPECT_EQ(connect->reply_count(), 0u);
  EXPECT_EQ(harness.held_tasks(), 1u);

  const auto status = harness.invoke("get_status");
  EXPECT_TRUE(status.ok);

  harness.run_held_tasks();
  ASSERT_EQ(connect->reply_count(), 1u);
  EXPECT_FALSE(connect->answer()->ok);
  EXPECT_THAT(connect->answer()->body, StartsWith("Ошибка загрузки профиля: "));
}

TEST_F(AsyncCommands, TwentyHeldCallsDoNotStopASynchronousOne) {
  InvokeHarness harness(InvokeHarness::start_state(), TaskRunner::manual);
  std::vector<std::shared_ptr<const CallRecord>> held;
  for (const CommandEntry& entry : command_table()) {
    if (entry.run == Run::async) held.push_back(harness.start(entry.name));
  }
  ASSERT_EQ(held.size(), 20u);
  EXPECT_EQ(harness.held_tasks(), 20u);
  for (const auto& call : held) {
    EXPECT_TRUE(call->claimed());
    EXPECT_EQ(call->reply_count(), 0u);
  }

  const auto synchronous = harness.start("get_status");
  EXPECT_EQ(synchronous->reply_count(), 1u);

  harness.run_held_tasks();
  for (const auto& call : held) EXPECT_EQ(call->reply_count(), 1u);
}

TEST_F(AsyncCommands, AnswerFromTheirTaskNotOnTheCallingThread) {
  InvokeHarness harness(InvokeHarness::start_state(), TaskRunner::manual);
  const auto range = harness.start("sync_reputation_now");
  EXPECT_EQ(range->reply_count(), 0u);
  EXPECT_TRUE(harness.events().empty());  // not even the start line yet
  harness.run_held_tasks();
  EXPECT_THAT(range->answer()->body, StartsWith("Ошибка загрузки профиля: "));
}

}  // namespace
}  // namespace quillon::app
