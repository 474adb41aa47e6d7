// The event hub without HTTP: what one stream is given to write.
#include "platform/webview/event_hub.h"

#include "core/time/fake_clock.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::webview;
using namespace std::chrono_literals;

namespace {

constexpr auto kNoWait = 1ms;
constexpr std::string_view kStart = "retry: 1000\n\n";

std::string frames_after_start(EventStream& stream) {
  std::string frames = stream.next(kNoWait).value_or("(ended)");
  if (frames.starts_with(kStart)) frames.erase(0, kStart.size());
  return frames;
}

}  // namespace

TEST(EventHub, WritesEachEventAsOneFrame) {
  EventHub hub;
  auto stream = hub.open("p", std::nullopt);
  ASSERT_TRUE(hub.emit("app_log", "\"ℹ️  x\""));
  ASSERT_TRUE(hub.emit("wb_speed_refresh_progress", "{\n  \"a\": 1\r\n}"));
  EXPECT_EQ(frames_after_start(*stream),
            "id: 1\nevent: app_log\ndata: \"ℹ️  x\"\n\n"
            "id: 2\nevent: wb_speed_refresh_progress\ndata: {\ndata:   \"a\": 1\ndata: }\n\n");
  // Nothing waiting: a heartbeat is due.
  EXPECT_EQ(stream->next(kNoWait), "");
}

TEST(EventHub, RefusesNamesThatCouldBreakTheStream) {
  EventHub hub;
  for (std::string_view name : {"app_log", "a-b/c:d_e", "X9"}) EXPECT_TRUE(hub.emit(name, "1")) << name;
  for (std::string_view name : {"", "a b", "a\nevent: b", "a\r", "é"}) EXPECT_FALSE(hub.emit(name, "1")) << name;
}

TEST(EventHub, RepliesGoToTheirPageAndWaitForIt) {
  EventHub hub;
  auto other = hub.open("other", std::nullopt);
  hub.send_to_page("p", "ipc_reply", "1");
  hub.send_to_page("p", "ipc_reply", "2");
  EXPECT_EQ(frames_after_start(*other), "");

  // Opened later, after the first one: only the second comes.
  auto late = hub.open("p", 1);
  EXPECT_EQ(frames_after_start(*late), "id: 2\nevent: ipc_reply\ndata: 2\n\n");
  late->close();
  hub.acknowledge("p", 2);
  EXPECT_EQ(frames_after_start(*hub.open("p", std::nullopt)), "");
  EXPECT_EQ(hub.open_streams(), 2u);
}

TEST(EventHub, EventsWithoutAPageAreNotHeld) {
  EventHub hub;
  ASSERT_TRUE(hub.emit("app_log", "1"));
  hub.send_to_page("", "ipc_reply", "2");
  EXPECT_EQ(frames_after_start(*hub.open("p", std::nullopt)), "");
}

TEST(EventHub, HeldRepliesAreDroppedWhenOldOrTooMany) {
  time::FakeClock clock{time::UtcInstant{} + 1000h};
  time::ScopedClock using_it{clock};
  EventHub hub({.reply_hold = 10min, .max_held_per_page = 2});
  hub.send_to_page("p", "ipc_reply", "old");
  clock.advance(11min);
  hub.send_to_page("p", "ipc_reply", "a");
  hub.send_to_page("p", "ipc_reply", "b");
  hub.send_to_page("p", "ipc_reply", "c");
  EXPECT_EQ(frames_after_start(*hub.open("p", std::nullopt)),
            "id: 3\nevent: ipc_reply\ndata: b\n\nid: 4\nevent: ipc_reply\ndata: c\n\n");
}

TEST(EventHub, RepliesOfPagesThatWentAwayAreFreedAfterTheirStreamsClosed) {
  time::FakeClock clock{time::UtcInstant{} + 1000h};
  time::ScopedClock using_it{clock};
  EventHub hub({.reply_hold = 10min, .reconnect_grace = 30s});
  // A thousand reloads, each page opening its stream, getting a large reply and going away.
  const std::string reply = "\"" + std::string(4096, 'x') + "\"";
  for (int i = 0; i < 1000; ++i) {
    const std::string page = "page-" + std::to_string(i);
    auto stream = hub.open(page, std::nullopt);
    hub.send_to_page(page, "ipc_reply", reply);
    ASSERT_NE(frames_after_start(*stream).find("event: ipc_reply"), std::string::npos);
    stream->close();
    clock.advance(100ms);
  }
  EXPECT_LE(hub.held_replies(), 301u) << "only the pages of the last 30 s may still come back";

  // The rest go once their grace has passed, at the next use of the hub or its sweep.
  clock.advance(31s);
  hub.drop_expired();
  EXPECT_EQ(hub.held_replies(), 0u);
}

TEST(EventHub, AHeldReplyWaitsForItsPageWithinTheGraceOnly) {
  struct Case {
    std::string_view name;
    std::chrono::seconds away;          // from the stream's close to the reconnect
    bool stream_open_meanwhile = false;  // the page's other stream stayed open
    bool reply_comes_again;
  };
  const Case cases[] = {
      {"back within the grace", 29s, false, true},
      {"back after the grace", 31s, false, false},
      {"another stream of the page stayed open", 31s, true, true},
      {"back within the hold, stream open all along", 9min, true, true},
      {"never confirmed within the hold", 11min, true, false},
  };
  for (const Case& c : cases) {
    time::FakeClock clock{time::UtcInstant{} + 1000h};
    time::ScopedClock using_it{clock};
    EventHub hub({.reply_hold = 10min, .reconnect_grace = 30s});
    auto first = hub.open("p", std::nullopt);
    auto other = c.stream_open_meanwhile ? hub.open("p", std::nullopt) : nullptr;
    first->close();
    hub.send_to_page("p", "ipc_reply", "1");
    clock.advance(c.away);
    auto again = hub.open("p", std::nullopt);
    EXPECT_EQ(frames_after_start(*again), c.reply_comes_again ? "id: 1\nevent: ipc_reply\ndata: 1\n\n" : "") << c.name;
  }
}

TEST(EventHub, AStreamThatFallsFarBehindIsEnded) {
  EventHub hub({.max_queued_bytes = 100});
  auto stream = hub.open("p", std::nullopt);
  ASSERT_EQ(stream->next(kNoWait), kStart);
  ASSERT_TRUE(hub.emit("app_log", std::string(200, 'x')));
  EXPECT_EQ(hub.open_streams(), 1u) << "one frame of any size is taken";
  ASSERT_TRUE(hub.emit("app_log", "more"));
  EXPECT_EQ(stream->next(kNoWait), std::nullopt);
  EXPECT_EQ(hub.open_streams(), 0u);
}

TEST(EventHub, ClosingEndsEveryStreamAndLaterOnes) {
  EventHub hub;
  auto stream = hub.open("p", std::nullopt);
  hub.close_all();
  EXPECT_EQ(stream->next(1min), std::nullopt);
  EXPECT_EQ(hub.open("q", std::nullopt)->next(1min), std::nullopt);
}
