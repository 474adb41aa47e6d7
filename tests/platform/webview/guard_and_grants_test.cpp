/*
 * Checks two decisions of the shell by calling them directly, with no server running. The request
 * guard sorts a request by its host, cookie and key into allowed, launch or refused. The
 * permission table then says whether a window may run a plugin command, and glob patterns are
 * matched on their own. Since the inputs are literal values, a failure here points at the rule
 * itself rather than at the HTTP layer.
 */
#include "platform/webview/permissions.h"
#include "platform/webview/request_guard.h"

#include <gtest/gtest.h>

using namespace quillon::webview;

TEST(RequestGuard, TheSessionCookieAmongOthers) {
  const std::string key(64, 'a');
  RequestGuard guard(5000, key);
  const auto with_cookie = [&](std::string_view cookie) {
    return guard.check({"GET", "/", "127.0.0.1:5000", "", cookie, ""});
  };
  EXPECT_EQ(with_cookie("quillon_5000=" + key), Verdict::allowed);
  EXPECT_EQ(with_cookie("a=1; quillon_5000=" + key + "; b=2"), Verdict::allowed);
  EXPECT_EQ(with_cookie("quillon_5001=" + key), Verdict::refused);
  // Cutting one character leaves 63 of the 64, so a partial key does not pass.
  EXPECT_EQ(with_cookie("quillon_5000=" + key.substr(1)), Verdict::refused);
  // The cookie name has to match from its first character; finding it inside a longer name is not
  // enough.
  EXPECT_EQ(with_cookie("xquillon_5000=" + key), Verdict::refused);
  EXPECT_EQ(with_cookie(""), Verdict::refused);
  EXPECT_EQ(guard.check({"GET", "/launch", "127.0.0.1:5000", "", "", key}), Verdict::launch);
  // The key is right here, and the trailing space in the host alone turns launch into refused.
  EXPECT_EQ(guard.check({"GET", "/launch", "127.0.0.1:5000 ", "", "", key}), Verdict::refused);
  EXPECT_EQ(guard.launch_address(), "http://127.0.0.1:5000/launch?key=" + key);
}

TEST(RequestGuard, KeysAreFreshAndLong) {
  const std::string first = make_launch_key();
  EXPECT_EQ(first.size(), 64u);
  EXPECT_NE(first, make_launch_key());
}

TEST(Grants, GlobPatterns) {
  struct Case {
    std::string_view pattern;
    std::string_view text;
    bool matches;
  };
  // A star may stand for nothing, as in the second case, but text after the last star must still
  // be found at the end.
  for (const auto& c : std::vector<Case>{{"https://*", "https://a", true},
                                         {"https://*", "https://", true},
                                         {"https://*", "http://a", false},
                                         {"mailto:*", "MAILTO:a", false},
                                         {"main", "main", true},
                                         {"main", "main2", false},
                                         {"*", "", true},
                                         {"a*b*c", "axxbyyc", true},
                                         {"a*b*c", "axxbyy", false}}) {
    EXPECT_EQ(glob_match(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
  }
}

TEST(Grants, WindowAndOriginOfTheGrant) {
  PermissionTable table;
  table.commands["plugin:window|close"] = {Grant{{"main"}, true}};
  const auto payload = *Payload::from_json("{}");
  // From this accepted call the next three each change one thing: the window, the flag, the
  // command.
  EXPECT_TRUE(check_plugin_command(table, "main", true, "plugin:window|close", payload));
  EXPECT_FALSE(check_plugin_command(table, "other", true, "plugin:window|close", payload));
  EXPECT_FALSE(check_plugin_command(table, "main", false, "plugin:window|close", payload));
  EXPECT_EQ(check_plugin_command(table, "main", true, "plugin:window|hide", payload).error(),
            "plugin:window|hide not allowed: not granted to the window main");
}
