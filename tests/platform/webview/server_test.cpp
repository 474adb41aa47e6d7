// The loopback server with the test commands as its dispatcher: who gets in, how calls are
// answered, and how events and replies reach the page's streams.
#include "tests/platform/support/running_shell.h"

#include "platform/webview/embedded_assets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>

using namespace quillon;
using namespace quillon::testing;

namespace {

std::string path_of(const std::string& address) { return address.substr(address.find('/', 7)); }

// The threads of this process now.
std::size_t process_thread_count() {
  // Linux lists one directory per thread here. The count takes in the test's own threads too, so
  // it means something only against an earlier count from the same test.
  std::size_t threads = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++threads;
  }
  return threads;
}

// The cookie is the right one, so a refusal of such a request can come from the host alone.
httplib::Headers with_host(const RunningShell& shell, const std::string& host) {
  return {{"Host", host}, {"Cookie", shell.cookie()}};
}

}  // namespace

TEST(ShellServer, LaunchAddressSetsTheSessionCookie) {
  RunningShell shell;
  EXPECT_TRUE(shell.launch_address().starts_with("http://127.0.0.1:" + std::to_string(shell.port()) + "/launch?key="));
  // A client without the cookie, as a browser is on its first visit: the key in the address is all
  // it has to show.
  httplib::Client plain("127.0.0.1", shell.port());
  auto launch = plain.Get(path_of(shell.launch_address()).c_str());
  ASSERT_TRUE(launch);
  // The client does not follow redirects unless told to, so the 303 and its cookie can be looked
  // at here.
  EXPECT_EQ(launch->status, 303);
  EXPECT_EQ(launch->get_header_value("Location"), "/");
  const std::string cookie = launch->get_header_value("Set-Cookie");
  EXPECT_EQ(cookie, shell.cookie() + "; Path=/; HttpOnly; SameSite=Strict");
  // A cookie without an expiry lasts for the browser's session and is not kept beyond it.
  EXPECT_EQ(cookie.find("Expires"), std::string::npos);

  auto page = shell.client()->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<div id=\"root\">"), std::string::npos);
}

TEST(ShellServer, OnlyTheFilesNamedAfterTheirContentAreKept) {
  std::string script;
  // The script's name is taken from the embedded table, so the test needs no change when the name
  // does. With several scripts the last one is used.
  for (const auto& entry : webview::embedded_asset_table().entries) {
    if (entry.key.starts_with("/assets/") && entry.key.ends_with(".js")) script = std::string(entry.key);
  }
  ASSERT_FALSE(script.empty());
  RunningShell shell;
  auto client = shell.client();
  const std::pair<std::string, std::string> cases[] = {
      {script, "max-age=31536000, immutable"},
      {"/", ""},
      {"/dashboard", ""},
      {"/assets/missing.js", ""},
  };
  // Paths that name no embedded file are answered with 200 too. They must come without the header,
  // or a browser would hold on to that answer for 31536000 seconds, 365 days, under the name of a
  // missing script.
  for (const auto& [path, kept] : cases) {
    auto answer = client->Get(path.c_str());
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 200) << path;
    EXPECT_EQ(answer->get_header_value("Cache-Control"), kept) << path;
  }
}

TEST(ShellServer, RefusesEveryoneElseAndRunsNothing) {
  RunningShell shell;
  const std::string port = std::to_string(shell.port());
  // The name carries the right port, so the refusal has to come from the key and not from a cookie
  // that was not found.
  const std::string wrong_key = "quillon_" + port + "=" + std::string(64, '0');
  struct Case {
    std::string label;
    std::string method;
    std::string path;
    httplib::Headers headers;
  };
  // The host is judged as text: "localhost" is refused although it leads to the same server. An
  // Origin of "null" is what browsers send for pages with an opaque origin, such as sandboxed
  // frames, and it must not pass for a missing one.
  const std::vector<Case> cases = {
      {"page without cookie", "GET", "/", {}},
      {"stream without cookie", "GET", "/events?page=p", {}},
      {"call without cookie", "POST", "/ipc/test_count", {}},
      {"call with a wrong key", "POST", "/ipc/test_count", {{"Cookie", wrong_key}}},
      {"page with a wrong key", "GET", "/", {{"Cookie", wrong_key}}},
      {"launch with a wrong key", "GET", "/launch?key=" + std::string(64, '0'), {}},
      {"launch without a key", "GET", "/launch", {}},
      {"foreign host", "POST", "/ipc/test_count", with_host(shell, "evil.example:" + port)},
      {"foreign host, page", "GET", "/", with_host(shell, "evil.example:" + port)},
      {"another port", "POST", "/ipc/test_count", with_host(shell, "127.0.0.1:" + std::to_string(shell.port() + 1))},
      {"localhost by name", "POST", "/ipc/test_count", with_host(shell, "localhost:" + port)},
      {"foreign origin", "POST", "/ipc/test_count", {{"Cookie", shell.cookie()}, {"Origin", "http://evil.example"}}},
      {"opaque origin", "POST", "/ipc/test_count", {{"Cookie", shell.cookie()}, {"Origin", "null"}}},
  };
  for (const auto& c : cases) {
    // A new client for each case, so no connection or header carries over from the one before.
    httplib::Client plain("127.0.0.1", shell.port());
    auto answer = c.method == "GET" ? plain.Get(c.path.c_str(), c.headers)
                                    : plain.Post(c.path.c_str(), c.headers, "{}", "application/json");
    ASSERT_TRUE(answer) << c.label;
    EXPECT_EQ(answer->status, 403) << c.label;
    EXPECT_FALSE(answer->has_header("Set-Cookie")) << c.label;
    EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin")) << c.label;
  }
  // A 403 alone would not show that the command was held back, as it could run first and be
  // refused afterwards. The counter settles it.
  EXPECT_EQ(shell.commands().runs(), 0);

  // The accepted counterpart of the cases above: the page's own origin passes and the counter
  // moves from 0 to 1, which also shows that the zero before it meant something.
  auto own_origin = shell.client()->Post("/ipc/test_count", {{"Origin", "http://127.0.0.1:" + port}}, "{}",
                                         "application/json");
  ASSERT_TRUE(own_origin);
  EXPECT_EQ(own_origin->status, 200);
  EXPECT_FALSE(own_origin->has_header("Access-Control-Allow-Origin"));
  EXPECT_EQ(shell.commands().runs(), 1);
}

TEST(ShellServer, SynchronousCallsAnswerInTheResponse) {
  RunningShell shell;
  struct Case {
    std::string command;
    std::string body;
    int status;
    std::string content_type;
    std::string answer;
  };
  // The command name is taken exactly as sent, with no trimming or change of case. That is why "
  // get_status" is reported with two spaces: one from the message and one from the name. The echo
  // has to give back the non-ASCII letter unescaped.
  const std::vector<Case> cases = {
      {"get_status", "{}", 200, "application/json", test_status_json},
      {"test_echo", R"({"a":[1,"ж"]})", 200, "application/json", R"({"a":[1,"ж"]})"},
      {"test_fail", "{}", 400, "text/plain; charset=utf-8", "test failure"},
      {"nope", "{}", 400, "text/plain; charset=utf-8", "Command nope not found"},
      {"Get_status", "{}", 400, "text/plain; charset=utf-8", "Command Get_status not found"},
      {" get_status", "{}", 400, "text/plain; charset=utf-8", "Command  get_status not found"},
      {"", "{}", 400, "text/plain; charset=utf-8", "Command  not found"},
  };
  for (const auto& c : cases) {
    auto answer = shell.post(c.command, c.body);
    ASSERT_TRUE(answer) << c.command;
    EXPECT_EQ(answer->status, c.status) << c.command;
    EXPECT_EQ(answer->get_header_value("Content-Type"), c.content_type) << c.command;
    EXPECT_EQ(answer->body, c.answer) << c.command;
  }
}

TEST(ShellServer, ABodyThatIsNotJsonRunsNothing) {
  RunningShell shell;
  // In turn: a value cut short, no value at all, two values in a row, and a trailing comma. A
  // lenient parser could accept the last two.
  for (const std::string body : {R"({"a":)", "", "{} {}", "[1,]"}) {
    auto answer = shell.post("test_count", body);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << body;
    EXPECT_FALSE(answer->body.empty()) << body;
  }
  EXPECT_EQ(shell.commands().runs(), 0);
}

TEST(ShellServer, AnOctetStreamBodyArrivesAsBytes) {
  RunningShell shell;
  // The length is given because the text begins with a zero byte, where a plain C string would
  // end. Two bytes and the nine characters of "{not json" make 11.
  const std::string bytes("\x00\x01{not json", 11);
  auto answer = shell.post("test_echo", bytes, "", "application/octet-stream");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"bytes":11})");
}

TEST(ShellServer, BytesBesideJsonArgumentsArriveWithThemAndTheirPlace) {
  RunningShell shell;
  const std::string bytes("\x00\x01{not json", 11);
  auto post = [&](const char* arguments, const char* bytes_at) {
    const httplib::Headers headers{{webview::arguments_header, arguments}, {webview::bytes_at_header, bytes_at}};
    return shell.client()->Post("/ipc/test_echo", headers, bytes, "application/octet-stream");
  };
  auto answer = post(R"({"args":{"file_bytes":[],"file_name":"\u0430.zip"}})", R"(["args","file_bytes"])");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body,
            R"({"bytes":11,"arguments":{"args":{"file_bytes":[],"file_name":"\u0430.zip"}},"at":["args","file_bytes"]})");
  // One header is broken at a time: first the arguments with a valid place, then the place with
  // valid arguments.
  for (auto [arguments, bytes_at] : {std::pair{"{", R"(["a"])"}, std::pair{"{}", "[a"}}) {
    auto refused = post(arguments, bytes_at);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400) << arguments << ' ' << bytes_at;
  }
}

TEST(ShellServer, AsynchronousCallsAnswerOnThePagesStream) {
  RunningShell shell;
  EventReader page(shell, "page-1");
  ASSERT_TRUE(page.connected());

  auto slow = shell.post("test_slow", "{}", "page-1");
  auto failing = shell.post("test_slow_fail", "{}", "page-1");
  ASSERT_TRUE(slow && failing);
  // 202 means that the call was taken on. The body holds just its id, and the result follows on
  // the stream of the page named in the request.
  EXPECT_EQ(slow->status, 202);
  EXPECT_EQ(failing->status, 202);
  const auto slow_id = nlohmann::json::parse(slow->body).at("call").get<std::uint64_t>();
  const auto failing_id = nlohmann::json::parse(failing->body).at("call").get<std::uint64_t>();
  EXPECT_NE(slow_id, failing_id);
  EXPECT_EQ(slow->body, "{\"call\":" + std::to_string(slow_id) + "}");

  // Sent after the slow one, answered first.
  auto status = shell.post("get_status", "{}", "page-1");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 200);

  shell.commands().release();
  // The two replies may come in either order, so they are gathered by call id before they are
  // compared.
  std::map<std::uint64_t, std::string> replies;
  for (int i = 0; i < 2; ++i) {
    auto reply = page.next("ipc_reply");
    ASSERT_TRUE(reply);
    replies[nlohmann::json::parse(reply->data).at("call").get<std::uint64_t>()] = reply->data;
  }
  EXPECT_EQ(replies[slow_id], "{\"call\":" + std::to_string(slow_id) + R"(,"ok":true,"value":{"slow":true}})");
  // The HTTP response was sent long before the failure, so the failure can no longer be a status
  // and is told by "ok":false instead.
  EXPECT_EQ(replies[failing_id], "{\"call\":" + std::to_string(failing_id) + R"(,"ok":false,"error":"slow failure"})");
  EXPECT_FALSE(page.next("ipc_reply", std::chrono::seconds(1))) << "one reply per call";
}

TEST(ShellServer, ManyPendingCallsAndStreamsLeaveRoomForMore) {
  RunningShell shell;
  std::vector<std::unique_ptr<EventReader>> streams;
  for (int i = 0; i < 3; ++i) {
    streams.push_back(std::make_unique<EventReader>(shell, "page-" + std::to_string(i)));
    ASSERT_TRUE(streams.back()->connected());
  }
  std::vector<std::thread> callers;
  std::mutex mutex;
  std::set<std::uint64_t> ids;
  for (int i = 0; i < 20; ++i) {
    // A failed assertion leaves only this lambda, and the test goes on. The id is then missing
    // from the set, which the count of 21 below brings to light. The lock is needed because the
    // callers insert at the same time; after the joins the set is read without it.
    callers.emplace_back([&] {
      auto answer = shell.post("test_slow", "{}", "page-0");
      ASSERT_TRUE(answer);
      ASSERT_EQ(answer->status, 202);
      std::lock_guard lock(mutex);
      ids.insert(nlohmann::json::parse(answer->body).at("call").get<std::uint64_t>());
    });
  }
  for (auto& caller : callers) caller.join();
  // None of the 20 calls has been released yet, so these answers show that a waiting call does not
  // keep a server worker busy.
  for (int i = 0; i < 20; ++i) {
    auto status = shell.post("get_status", "{}");
    ASSERT_TRUE(status) << i;
    EXPECT_EQ(status->status, 200);
  }
  auto last = shell.post("test_slow", "{}", "page-0");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->status, 202);
  ids.insert(nlohmann::json::parse(last->body).at("call").get<std::uint64_t>());
  EXPECT_EQ(ids.size(), 21u) << "call ids are unique";

  shell.commands().release();
  std::set<std::uint64_t> replied;
  // 20 calls from the threads and the one made after them. The stream of page-0 must carry them
  // all, as each of them named that page.
  for (int i = 0; i < 21; ++i) {
    auto reply = streams[0]->next("ipc_reply");
    ASSERT_TRUE(reply) << i;
    replied.insert(nlohmann::json::parse(reply->data).at("call").get<std::uint64_t>());
  }
  EXPECT_EQ(replied, ids);
  EXPECT_FALSE(streams[1]->next("ipc_reply", std::chrono::seconds(1))) << "replies go to their own page only";
}

TEST(ShellServer, ABurstOfAsynchronousCallsLeavesNoThreadBehind) {
  RunningShell shell;
  EventReader page(shell, "page-0");
  ASSERT_TRUE(page.connected());
  // Taken once the stream is open, so that the threads serving it are part of the baseline.
  const std::size_t idle = process_thread_count();
  std::set<std::uint64_t> ids;
  for (int i = 0; i < 300; ++i) {
    // The call waits at the gate named in its arguments until test_release names the same gate, so
    // the whole burst is pending at once.
    auto answer = shell.post("test_slow", R"({"gate":"burst"})", "page-0");
    ASSERT_TRUE(answer) << i;
    ASSERT_EQ(answer->status, 202) << i;
    ids.insert(nlohmann::json::parse(answer->body).at("call").get<std::uint64_t>());
  }
  // Not an equality, because a thread counted in the baseline may have ended since.
  EXPECT_LE(process_thread_count(), idle) << "300 calls wait at once on the runtime's workers";

  ASSERT_TRUE(shell.post("test_release", R"({"gate":"burst"})"));
  std::set<std::uint64_t> replied;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto reply = page.next("ipc_reply");
    ASSERT_TRUE(reply) << i;
    replied.insert(nlohmann::json::parse(reply->data).at("call").get<std::uint64_t>());
  }
  EXPECT_EQ(replied, ids);
  EXPECT_LE(process_thread_count(), idle);
}

// The replies that `page` takes off its stream, by call id, until it has `count` of them.
std::map<std::uint64_t, nlohmann::json> replies_of(EventReader& page, std::size_t count) {
  std::map<std::uint64_t, nlohmann::json> replies;
  // The size counts distinct ids, so a reply that came twice would not make up for a missing one.
  while (replies.size() < count) {
    auto reply = page.next("ipc_reply");
    // A stream that falls silent ends the loop early. The caller then gets fewer replies than it
    // asked for and has to compare the ids.
    if (!reply) break;
    auto parsed = nlohmann::json::parse(reply->data);
    const auto id = parsed.at("call").get<std::uint64_t>();
    replies[id] = std::move(parsed);
  }
  return replies;
}

// Stops at the first call that is not taken on and returns the ids so far, since ASSERT macros
// cannot be used in a function that returns a value. Callers check the size of the set before they
// rely on it.
std::set<std::uint64_t> post_slow_calls(const RunningShell& shell, int count, const std::string& arguments,
                                        const std::string& page) {
  std::set<std::uint64_t> ids;
  for (int i = 0; i < count; ++i) {
    auto answer = shell.post("test_slow", arguments, page);
    if (!answer || answer->status != 202) break;
    ids.insert(nlohmann::json::parse(answer->body).at("call").get<std::uint64_t>());
  }
  return ids;
}

std::set<std::uint64_t> keys_of(const std::map<std::uint64_t, nlohmann::json>& replies) {
  std::set<std::uint64_t> keys;
  for (const auto& [id, reply] : replies) keys.insert(id);
  return keys;
}

TEST(ShellServer, ABurstOfLargeRepliesReachesItsPageWhole) {
  RunningShell shell;
  EventReader page(shell, "page-0");
  ASSERT_TRUE(page.connected());
  // 300 replies of 200 KB, 60 MB, answered at once: far more than the page reads as they come.
  const auto ids = post_slow_calls(shell, 300, R"({"gate":"burst","bytes":204800})", "page-0");
  ASSERT_EQ(ids.size(), 300u);
  ASSERT_TRUE(shell.post("test_release", R"({"gate":"burst"})"));
  const auto replies = replies_of(page, ids.size());
  EXPECT_EQ(keys_of(replies), ids);
  // Matching ids are not enough: a reply that was cut short, or replaced by a notice of its loss,
  // would carry the right id too.
  for (const auto& [id, reply] : replies) {
    EXPECT_TRUE(reply.at("ok").get<bool>()) << id;
    EXPECT_EQ(reply.at("value").get<std::string>().size(), 204800u) << id;
  }
}

TEST(ShellServer, RepliesPastThePagesBoundAreNamedLostToIt) {
  webview::EventHubOptions events;
  // Room for five of the replies sent below at most: 5 x 204800 is 1024000 bytes, under the
  // 1048576 allowed, and a sixth would make 1228800. At least fifteen of the twenty must give way.
  events.max_held_bytes_per_page = 1024 * 1024;
  RunningShell shell(RunningShell::quick_options(), events);
  // 20 replies of 200 KB for a page whose stream is not open: 4 MB, past its 1 MB.
  const auto ids = post_slow_calls(shell, 20, R"({"gate":"away","bytes":204800})", "page-0");
  ASSERT_EQ(ids.size(), 20u);
  ASSERT_TRUE(shell.post("test_release", R"({"gate":"away"})"));
  // The stream may be opened only after the last answer. Replies sent to an open stream could be
  // read as they come and might never reach the bound.
  ASSERT_TRUE(eventually([&] { return shell.commands().slow_answers() == 20; }));

  EventReader page(shell, "page-0");
  std::set<std::uint64_t> replied;
  std::uint64_t last_lost = 0;
  std::uint64_t first_kept = UINT64_MAX;
  while (replied.size() < ids.size()) {
    auto reply = page.next("ipc_reply");
    ASSERT_TRUE(reply) << replied.size();
    const auto parsed = nlohmann::json::parse(reply->data);
    replied.insert(parsed.at("call").get<std::uint64_t>());
    // The event id serves as the order of sending, which the call id does not give: calls released
    // together may answer in any order.
    const std::uint64_t sent = std::stoull(reply->id);
    if (parsed.at("ok").get<bool>()) {
      first_kept = std::min(first_kept, sent);
    } else {
      EXPECT_EQ(parsed.at("error").get<std::string>(), webview::reply_lost_text);
      last_lost = std::max(last_lost, sent);
    }
  }
  EXPECT_EQ(replied, ids) << "every call hears how it went";
  EXPECT_GT(last_lost, 0u);
  // The highest id among the lost lies below the lowest among the kept, so no reply was dropped
  // while an older one was held.
  EXPECT_LT(last_lost, first_kept) << "the replies sent first give way";
}

TEST(ShellServer, AReplySentWhileThePageIsAwayWaitsForIt) {
  RunningShell shell;
  // Each of the two calls has a gate of its own, so the test decides which one answers while the
  // stream is closed. A failed assertion in here leaves the lambda and not the test.
  const auto release = [&](const std::string& gate) {
    auto released = shell.post("test_release", R"({"gate":")" + gate + "\"}");
    ASSERT_TRUE(released);
    ASSERT_EQ(released->status, 200);
  };
  // Answered before the page's stream was ever open.
  auto early = shell.post("test_slow", R"({"gate":"early"})", "page-1");
  auto later = shell.post("test_slow", R"({"gate":"later"})", "page-1");
  ASSERT_TRUE(early && later);
  ASSERT_EQ(early->status, 202);
  ASSERT_EQ(later->status, 202);
  release("early");
  ASSERT_TRUE(eventually([&] { return shell.commands().slow_answers() == 1; }));

  auto first = std::make_unique<EventReader>(shell, "page-1");
  auto held = first->next("ipc_reply");
  ASSERT_TRUE(held);
  // The 202 body is the start of the reply. Without its closing brace, {"call":7} becomes
  // {"call":7 and the rest is appended, giving {"call":7,"ok":true,"value":{"slow":true}}.
  EXPECT_EQ(held->data, early->body.substr(0, early->body.size() - 1) + R"(,"ok":true,"value":{"slow":true}})");
  // Must be read before the reset, which destroys the reader and closes its stream.
  const std::string seen = first->last_id();
  first.reset();

  // Answered while the stream is down.
  release("later");
  ASSERT_TRUE(eventually([&] { return shell.commands().slow_answers() == 2; }));

  // The reconnect names the last event it saw: the first reply is not sent again.
  EventReader again(shell, "page-1", {{"Last-Event-ID", seen}});
  auto reply = again.next("ipc_reply");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->data, later->body.substr(0, later->body.size() - 1) + R"(,"ok":true,"value":{"slow":true}})");
  EXPECT_FALSE(again.next("ipc_reply", std::chrono::seconds(1)));

  // Confirmed with a later call: a new stream of the page gets nothing again.
  auto confirm = shell.client()->Post("/ipc/get_status", {{"X-Quillon-Page", "page-1"}, {"X-Quillon-Seen", again.last_id()}},
                                      "{}", "application/json");
  ASSERT_TRUE(confirm);
  // Opened without a Last-Event-ID, so the silence can come only from the confirmation sent with
  // the call above.
  EventReader third(shell, "page-1");
  EXPECT_FALSE(third.next("ipc_reply", std::chrono::seconds(1)));
}

TEST(ShellServer, EventsReachEveryStreamAtOnceAndIntact) {
  RunningShell shell;
  std::vector<std::unique_ptr<EventReader>> pages;
  // The last stream has an empty page name. It could not be addressed for replies, but events go
  // to it as well.
  for (const char* page : {"a", "b", ""}) {
    pages.push_back(std::make_unique<EventReader>(shell, page));
    ASSERT_TRUE(pages.back()->connected());
  }
  // The second payload holds an escaped line break, the third real ones. In an event stream a real
  // line break ends the field, so the payload has to be sent as several data lines and come back
  // joined exactly as it was.
  const std::vector<std::string> lines = {"\"ℹ️  x\"", "\"ℹ️  one\\ntwo\"", "{\n  \"count\": 1,\n  \"source\": \"check\"\n}"};
  for (const auto& payload : lines) {
    auto emitted = shell.post("test_emit", nlohmann::json{{"event", "app_log"}, {"payload", payload}}.dump());
    ASSERT_TRUE(emitted);
    ASSERT_EQ(emitted->status, 200) << emitted->body;
    for (auto& page : pages) {
      auto event = page->next("app_log");
      ASSERT_TRUE(event);
      EXPECT_EQ(event->data, payload);
    }
  }
  // A line break in the name would start a new field of the stream, here a second "event:", so
  // such a name is refused with 400.
  auto refused = shell.post("test_emit", nlohmann::json{{"event", "bad name\nevent: x"}, {"payload", "1"}}.dump());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
}

TEST(ShellServer, ClosedStreamsGiveTheirWorkersBack) {
  RunningShell shell;
  for (int i = 0; i < 50; ++i) {
    // Destroyed at the end of each turn, so the streams are opened and closed one after another.
    EventReader page(shell, "page-" + std::to_string(i));
    ASSERT_TRUE(page.connected()) << i;
  }
  // The server learns of a closed stream some time after the client is gone, hence the polling.
  EXPECT_TRUE(eventually([&] { return shell.shell().events().open_streams() == 0; }));
  auto status = shell.post("get_status", "{}");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 200);
}

TEST(ShellServer, AStreamWhosePageWentAwayEndsAtOnce) {
  auto options = RunningShell::quick_options();
  // No heartbeat would find the closed connection while the test runs.
  options.heartbeat = std::chrono::hours(1);
  RunningShell shell(options);
  EventReader page(shell, "gone");
  ASSERT_TRUE(page.connected());
  // The stream has to be counted first. Otherwise the zero awaited below could be the one from
  // before it was opened.
  ASSERT_TRUE(eventually([&] { return shell.shell().events().open_streams() == 1; }));
  page.drop();
  EXPECT_TRUE(eventually([&] { return shell.shell().events().open_streams() == 0; }));
}

// A connection to the shell's server from outside the HTTP client, held as a browser holds one.
class RawConnection {
 public:
  // A failed connect is only noted in connected_, for the test to assert on. Port and address go
  // into the structure in network byte order.
  explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  // The object owns the socket, so the connection stays open until it goes out of scope.
  ~RawConnection() { ::close(socket_); }

  bool connected() const { return connected_; }
  // Without MSG_NOSIGNAL, writing to a connection that the server has closed would raise SIGPIPE
  // and end the whole test program.
  bool send(std::string_view text) const { return ::send(socket_, text.data(), text.size(), MSG_NOSIGNAL) > 0; }

 private:
  int socket_;
  bool connected_ = false;
};

TEST(ShellServer, AStopDoesNotWaitForIdleConnections) {
  enum class Held { after_a_call, before_any_request, in_the_middle_of_a_request };
  for (const Held held : {Held::after_a_call, Held::before_any_request, Held::in_the_middle_of_a_request}) {
    auto options = RunningShell::quick_options();
    // Longer than the wait for the shell's end, which would then fail.
    options.keep_alive = std::chrono::seconds(60);
    // Each turn needs a shell of its own, because the turn ends by quitting it.
    auto shell = std::make_unique<RunningShell>(options);
    auto client = shell->client();
    client->set_keep_alive(true);
    RawConnection raw(shell->port());
    ASSERT_TRUE(raw.connected());
    switch (held) {
      case Held::after_a_call: {
        auto answer = client->Post("/ipc/get_status", "{}", "application/json");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
        break;
      }
      case Held::before_any_request:
        break;
      case Held::in_the_middle_of_a_request:
        // The empty line that ends the headers is left out, so the server is still waiting for the
        // rest of the request when the stop comes.
        ASSERT_TRUE(raw.send("POST /ipc/get_status HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
        break;
    }
    shell->shell().quit();
    // The client and the raw connection are still open here, so the shell can end in time only if
    // the server gives up on them by itself.
    EXPECT_TRUE(shell->wait_until_ended()) << static_cast<int>(held);
  }
}

TEST(ShellServer, AStreamIsNeitherCompressedNorBuffered) {
  RunningShell shell;
  EventReader page(shell, "p", {{"Accept-Encoding", "gzip, br"}});
  ASSERT_TRUE(page.connected());
  auto client = shell.client();
  // The response headers of the stream, read with a request that stops after the first bytes.
  std::string content_encoding = "unset";
  // The stream has no end of its own. Returning true after the headers lets the body begin, and
  // returning false at its first bytes makes the request stop; otherwise the call would not
  // return.
  client->Get("/events?page=q", {{"Accept-Encoding", "gzip, br"}},
              [&](const httplib::Response& response) {
                content_encoding = response.get_header_value("Content-Encoding");
                return true;
              },
              [](const char*, size_t) { return false; });
  // Empty means that the response came without the header. The initial "unset" would remain if no
  // response had arrived at all.
  EXPECT_EQ(content_encoding, "");
}

TEST(ShellServer, StreamsBeyondTheKeptWorkersLeaveCallsAnswered) {
  auto options = RunningShell::quick_options();
  // Short enough for the extra threads to end within the wait at the bottom of the test.
  options.worker_linger = std::chrono::milliseconds(100);
  RunningShell shell(options);
  // Once it answers, the server's kept threads run.
  ASSERT_TRUE(shell.post("get_status", "{}"));
  const std::size_t before = process_thread_count();
  std::vector<std::unique_ptr<EventReader>> pages;
  for (int i = 0; i < 70; ++i) {
    pages.push_back(std::make_unique<EventReader>(shell, "page-" + std::to_string(i)));
    ASSERT_TRUE(pages.back()->connected()) << i;
  }
  // Each open stream occupies a thread, so the calls that follow are answered only if the server
  // adds threads beyond those it keeps.
  ASSERT_TRUE(eventually([&] { return shell.shell().events().open_streams() == 70; }));
  auto status = shell.post("get_status", "{}");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 200);
  auto emitted = shell.post("test_emit", nlohmann::json{{"event", "app_log"}, {"payload", "\"all\""}}.dump());
  ASSERT_TRUE(emitted);
  EXPECT_EQ(emitted->status, 200);
  for (auto& page : pages) {
    auto event = page->next("app_log");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->data, "\"all\"");
  }

  // Closing the readers lets the threads of their streams go idle, and the count can fall back
  // only once they have lingered for their time.
  pages.clear();
  EXPECT_TRUE(eventually([&] { return process_thread_count() <= before; })) << "the extra threads end";
  auto again = shell.post("get_status", "{}");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}
