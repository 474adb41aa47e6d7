// Asynchronous commands run as detached tasks: claimed at once, answered when the task runs.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/dispatch/command_table.h"
#include "app/dispatch/interim.h"
#include "tests/app/support/invoke_harness.h"

namespace quillon::app {
namespace {

using testing::CallRecord;
using testing::InvokeHarness;
using testing::TaskRunner;

// Runs asynchronous commands with a manual task runner, so that a started call can be looked at
// before its task has run. Starting a call claims it and queues a task, and the reply appears
// after run_held_tasks. Between the two, synchronous commands must still be answered straight
// away.
TEST(AsyncCommands, AreClaimedAtOnceAndAnsweredByTheirTask) {
  InvokeHarness harness(InvokeHarness::start_state(), TaskRunner::manual);
  const auto connect = harness.start("sync_wb_promotions");
  EXPECT_TRUE(connect->claimed());
  EXPECT_EQ(connect->reply_count(), 0u);
  EXPECT_EQ(harness.held_tasks(), 1u);

  // Answered while the other call's task is still held, so a waiting task does not block it.
  const auto status = harness.invoke("get_status");
  EXPECT_TRUE(status.ok);

  harness.run_held_tasks();
  ASSERT_EQ(connect->reply_count(), 1u);
  EXPECT_FALSE(connect->answer()->ok);
  EXPECT_EQ(connect->answer()->body, "Команда sync_wb_promotions пока не реализована");
}

TEST(AsyncCommands, TwentyHeldCallsDoNotStopASynchronousOne) {
  InvokeHarness harness(InvokeHarness::start_state(), TaskRunner::manual);
  std::vector<std::shared_ptr<const CallRecord>> held;
  for (const CommandEntry& entry : command_table()) {
    // Started without arguments, since what counts is that each call gets one reply, not what the
    // reply says.
    if (entry.run == Run::async) held.push_back(harness.start(entry.name));
  }
  ASSERT_EQ(held.size(), 20u);
  EXPECT_EQ(harness.held_tasks(), 20u);
  for (const auto& call : held) {
    EXPECT_TRUE(call->claimed());
    EXPECT_EQ(call->reply_count(), 0u);
  }

  const auto synchronous = harness.start("get_status");
  // The reply is there as soon as start returns, with no task run in between.
  EXPECT_EQ(synchronous->reply_count(), 1u);

  harness.run_held_tasks();
  for (const auto& call : held) EXPECT_EQ(call->reply_count(), 1u);
}

TEST(AsyncCommands, AnswerFromTheirTaskNotOnTheCallingThread) {
  InvokeHarness harness(InvokeHarness::start_state(), TaskRunner::manual);
  const auto range = harness.start("sync_wb_promotions");
  EXPECT_EQ(range->reply_count(), 0u);
  harness.run_held_tasks();
  // Compares with the shared helper's text, where the first test spells the same message out.
  EXPECT_EQ(range->answer()->body, not_implemented("sync_wb_promotions"));
}

}  // namespace
}  // namespace quillon::app
