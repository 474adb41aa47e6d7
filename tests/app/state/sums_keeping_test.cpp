// One background run of the kept sums' work at a time: a request while it runs has it run once
// more; the progress it tells is what `get_status` shows.

#include "app/state/sums_keeping.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "core/json/json.h"

namespace quillon::app {
namespace {

TEST(SumsKeeping, ARequestWhileItRunsRunsItOnceMoreAfter) {
  const auto keeping = std::make_shared<SumsKeeping>();
  std::deque<std::function<void()>> spawned;
  int runs = 0;
  keeping->request();  // nothing installed: nothing runs
  keeping->install([&](std::function<void()> work) { spawned.push_back(std::move(work)); }, [&] {
    if (++runs == 1) {
      keeping->request();
      keeping->request();
    }
  });
  keeping->request();
  keeping->request();
  ASSERT_EQ(spawned.size(), 1u);
  spawned.front()();
  spawned.pop_front();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(spawned.empty());
  keeping->request();
  EXPECT_EQ(spawned.size(), 1u);
}

TEST(SumsKeeping, TheProgressIsTheLastToldUntilTheRunFinishes) {
  SumsKeeping keeping;
  EXPECT_EQ(keeping.progress(), std::nullopt);
  keeping.report({.state = "building", .done = 2, .total = 12});
  ASSERT_TRUE(keeping.progress());
  EXPECT_EQ(json::write(*keeping.progress()).value(), R"({"state":"building","done":2,"total":12})");
  keeping.finished();
  EXPECT_EQ(keeping.progress(), std::nullopt);
}

}  // namespace
}  // namespace quillon::app
