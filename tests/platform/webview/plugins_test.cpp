// The shell's own commands as the page calls them: the grants, the opener's scope, the
// notifications and the window's close.
#include "platform/platform_record.h"
#include "tests/platform/support/running_shell.h"
#include "tests/platform/support/stub_programs.h"
#include "tests/support/system_test_support.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

class PluginCommands : public ::testing::Test {
 protected:
  // Has to stay the first member: the record path and the PATH below are built from its folder,
  // and members are destroyed in reverse order, so the folder outlives them.
  StubPrograms stubs_;
  std::filesystem::path record_ = stubs_.folder() / "record.jsonl";
  // With this variable set, desktop calls end up as JSON lines in the file and no program is
  // started for them.
  ScopedEnv recording_{platform::platform_record_variable, record_.c_str()};
  // No desktop programs of the machine are ever started by these tests.
  ScopedEnv path_{"PATH", stubs_.folder().c_str()};
};

// One call and what it must leave behind. An empty record means that the call may add nothing to
// the file.
struct Case {
  std::string command;
  std::string arguments;
  int status;
  std::string answer;  // the body, or a part of the refusal text
  std::string record;  // the line recorded, if any
};

}  // namespace

TEST_F(PluginCommands, AnsweredAsTheTableSays) {
  RunningShell shell;
  // The opener's scope compares the scheme with its case, so HTTPS in capitals is refused where
  // https passes. The refusals also differ in kind: "not allowed" is the answer of the grants,
  // while "not provided by this shell" names a command that the shell does not implement.
  const std::vector<Case> cases = {
      {"plugin:opener|open_url", R"({"url":"https://example.org"})", 200, "null",
       R"({"call":"open_url","url":"https://example.org"})"},
      {"plugin:opener|open_url", R"({"url":"http://example.org/a"})", 200, "null",
       R"({"call":"open_url","url":"http://example.org/a"})"},
      {"plugin:opener|open_url", R"({"url":"mailto:a@example.org"})", 200, "null",
       R"({"call":"open_url","url":"mailto:a@example.org"})"},
      {"plugin:opener|open_url", R"({"url":"tel:+70000000000"})", 200, "null",
       R"({"call":"open_url","url":"tel:+70000000000"})"},
      {"plugin:opener|open_url", R"({"url":"file:///home/u/report.pdf"})", 400, "outside the opener's scope", ""},
      {"plugin:opener|open_url", R"j({"url":"javascript:alert(1)"})j", 400, "outside the opener's scope", ""},
      {"plugin:opener|open_url", R"({"url":"HTTPS://example.org"})", 400, "outside the opener's scope", ""},
      {"plugin:opener|open_url", R"({})", 400, "missing required key url", ""},
      {"plugin:window|set_size", R"({"width":1,"height":1})", 400, "plugin:window|set_size not allowed", ""},
      {"plugin:window|hide", "{}", 400, "plugin:window|hide not allowed", ""},
      {"plugin:fs|read_file", R"({"path":"/etc/passwd"})", 400, "plugin:fs|read_file not allowed", ""},
      {"plugin:event|listen", R"({"event":"app_log"})", 400, "plugin:event|listen is not provided by this shell", ""},
      {"plugin:window|title", "{}", 400, "is not provided by this shell", ""},
      {"plugin:notification|is_permission_granted", "{}", 200, "true", ""},
      {"plugin:notification|request_permission", "{}", 200, "\"granted\"", ""},
      {"plugin:notification|notify", R"({"title":"t","body":"b"})", 200, "null",
       R"({"call":"notify","title":"t","body":"b"})"},
      {"get_status", "{}", 200, test_status_json, ""},
  };
  // Grows along with the file, because the cases share one shell and one record. Their order
  // therefore matters.
  std::string expected_record;
  for (const auto& c : cases) {
    auto answer = shell.post(c.command, c.arguments);
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(answer->status, c.status) << c.command << " " << c.arguments;
    // A part of the body is enough, so a refusal can be checked by its telling words; the status
    // above separates it from a success.
    EXPECT_NE(answer->body.find(c.answer), std::string::npos) << c.command << ": " << answer->body;
    if (!c.record.empty()) expected_record += c.record + "\n";
    // The whole file is compared after each call, so a refused call that still reached the desktop
    // fails at its own case and not at the end.
    EXPECT_EQ(read_text(record_), expected_record) << c.command << " " << c.arguments;
  }
}

TEST_F(PluginCommands, WithoutRecorderTheDesktopProgramsRun) {
  // Overrides the fixture's recorder for this test, so the calls go on to the programs found on
  // the PATH, which are the two stubs added next.
  ScopedEnv no_recorder{platform::platform_record_variable, nullptr};
  stubs_.add("xdg-open");
  stubs_.add("notify-send");
  RunningShell shell;
  EXPECT_EQ(shell.post("plugin:opener|open_url", R"({"url":"https://example.org/a b"})")->body, "null");
  ASSERT_TRUE(stubs_.ran("xdg-open"));
  // The space in the address stays inside one argument, which shows that the address is not split
  // into words on its way to the program.
  EXPECT_EQ(stubs_.arguments("xdg-open"), (std::vector<std::string>{"https://example.org/a b", ""}));

  EXPECT_EQ(shell.post("plugin:notification|is_permission_granted", "{}")->body, "true");
  EXPECT_EQ(shell.post("plugin:notification|notify", R"({"title":"-t; rm x","body":"b"})")->body, "null");
  ASSERT_TRUE(stubs_.ran("notify-send"));
  // The "--" ends the options, so a title that begins with "-t" is taken as text. The semicolon
  // arrives unchanged as well.
  EXPECT_EQ(stubs_.arguments("notify-send"), (std::vector<std::string>{"--", "-t; rm x", "b", ""}));
}

TEST_F(PluginCommands, WithoutNotifySendNotificationsAreDenied) {
  // No notify-send stub is added, and the PATH holds just the stub folder, so the program cannot
  // be found.
  ScopedEnv no_recorder{platform::platform_record_variable, nullptr};
  RunningShell shell;
  EXPECT_EQ(shell.post("plugin:notification|is_permission_granted", "{}")->body, "false");
  EXPECT_EQ(shell.post("plugin:notification|request_permission", "{}")->body, "\"denied\"");
  auto notify = shell.post("plugin:notification|notify", R"({"title":"t","body":"b"})");
  EXPECT_EQ(notify->status, 400);
}

TEST_F(PluginCommands, ClosingTheWindowEndsTheLoop) {
  RunningShell shell;
  // The answer has to reach the page although the call ends the loop that serves it, so it is
  // checked before the wait for the end.
  auto closed = shell.post("plugin:window|close", "{}");
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->status, 200);
  EXPECT_EQ(closed->body, "null");
  EXPECT_TRUE(shell.wait_until_ended());
}
