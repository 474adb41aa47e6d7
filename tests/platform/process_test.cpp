/*
 * Runs small programs to check that arguments arrive unchanged and how exits and failed starts are
 * reported.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

using namespace quillon::platform;

TEST(Process, ArgumentsReachTheProgramAsTheyAre) {
  // No shell takes part, so $(touch /tmp/x) is printed, not executed. printf repeats its format
  // for every argument.
  auto run = run_program({"printf", "%s|", "a b", "$(touch /tmp/x)", "'q'", ""});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit_code, 0);
  EXPECT_EQ(run->standard_output, "a b|$(touch /tmp/x)|'q'||");
}

TEST(Process, ExitCodesAndMissingPrograms) {
  EXPECT_EQ(run_program({"sh", "-c", "exit 3"})->exit_code, 3);
  // Death by a signal is reported as 128 plus its number, here 137.
  EXPECT_EQ(run_program({"sh", "-c", "kill -9 $$"})->exit_code, 128 + 9);
  auto missing = run_program({"quillon-no-such-program"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("quillon-no-such-program"), std::string::npos);
  EXPECT_FALSE(start_program({"quillon-no-such-program"}));
  EXPECT_FALSE(run_program({}));
  EXPECT_TRUE(is_on_path("sh"));
  EXPECT_FALSE(is_on_path("quillon-no-such-program"));
}
