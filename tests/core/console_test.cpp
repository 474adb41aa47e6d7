/*
 * Checks that a Capture collects the lines of out_line and err_line per stream, that an inner
 * Capture takes the lines over until it goes out of scope, and that lines written by two threads
 * at once come out unbroken.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/console.h"

namespace quillon::console {
namespace {

TEST(Console, CaptureKeepsEachStreamsLinesAndNests) {
  const Capture outer;
  out_line("progress");
  {
    const Capture inner;
    err_line("wait");
    EXPECT_EQ(inner.lines(Stream::err), std::vector<std::string>{"wait"});
  }
  err_line("failure");
  EXPECT_EQ(outer.lines(Stream::out), std::vector<std::string>{"progress"});
  EXPECT_EQ(outer.lines(Stream::err), std::vector<std::string>{"failure"});
}

TEST(Console, LinesFromTwoThreadsStayWhole) {
  const Capture capture;
  const auto write = [](const std::string& text) {
    for (int i = 0; i < 200; ++i) out_line(text);
  };
  std::thread first{write, std::string(100, 'a')};
  std::thread second{write, std::string(100, 'b')};
  first.join();
  second.join();
  const auto lines = capture.lines(Stream::out);
  // Two threads with 200 lines each make 400, so a lost or split line already shows in the count.
  ASSERT_EQ(lines.size(), 400u);
  for (const std::string& line : lines) {
    EXPECT_TRUE(line == std::string(100, 'a') || line == std::string(100, 'b'));
  }
}

}  // namespace
}  // namespace quillon::console
