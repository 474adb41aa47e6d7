// The event hub without HTTP: what one stream is given to write.
#include "platform/webview/event_hub.h"

#include "core/time/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillon;
using namespace quillon::webview;
using namespace std::chrono_literals;

namespace {

// Long enough for next() to hand over what is queued, short enough that asking an idle stream
// costs nothing noticeable.
constexpr auto kNoWait = 1ms;
// What a new stream writes first; it tells the browser to wait 1000 ms before it reconnects.
constexpr std::string_view kStart = "retry: 1000\n\n";

// A reply for `page`, whose loss reads "lost".
void reply(EventHub& hub, std::string_view page, std::string_view payload) {
  hub.send_to_page(page, "ipc_reply", payload, "\"lost\"");
}

// An ended stream reads as "(ended)", so that it cannot be mistaken for the empty string of an
// idle one. The start is cut only where present, since later reads of a stream come without it.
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
  // A payload with line breaks needs a data: field per line, as a bare line would be read as
  // another field. The \r\n counts as one break, so no stray \r is left in the frame.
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
  // A line break in a name would end the event field and let the rest pass as a field of its own;
  // the other cases show that blanks, non-ASCII letters and an empty name are refused too.
  for (std::string_view name : {"", "a b", "a\nevent: b", "a\r", "é"}) EXPECT_FALSE(hub.emit(name, "1")) << name;
}

// Follows two replies to a page that has no stream yet. They are held, do not reach the other
// page, and leave as soon as the page confirms them, either by the last id it gives on opening or
// by acknowledge().
TEST(EventHub, RepliesGoToTheirPageAndWaitForIt) {
  EventHub hub;
  auto other = hub.open("other", std::nullopt);
  reply(hub, "p", "1");
  reply(hub, "p", "2");
  EXPECT_EQ(frames_after_start(*other), "");

  // Opened later, after the first one: only the second comes.
  auto late = hub.open("p", 1);
  EXPECT_EQ(frames_after_start(*late), "id: 2\nevent: ipc_reply\ndata: 2\n\n");
  late->close();
  hub.acknowledge("p", 2);
  EXPECT_EQ(frames_after_start(*hub.open("p", std::nullopt)), "");
  // These are `other` and the stream opened just above: it was let go without close() and still
  // counts.
  EXPECT_EQ(hub.open_streams(), 2u);
}

// Nobody is connected when the event is sent, and the reply names no page, so there is no one to
// keep either for; a stream opened later starts with nothing.
TEST(EventHub, EventsWithoutAPageAreNotHeld) {
  EventHub hub;
  ASSERT_TRUE(hub.emit("app_log", "1"));
  reply(hub, "", "2");
  EXPECT_EQ(frames_after_start(*hub.open("p", std::nullopt)), "");
}

TEST(EventHub, AReplyWrittenButNeverConfirmedIsDroppedWhenOld) {
  time::FakeClock clock{time::UtcInstant{} + 1000h};
  // The fake clock is in place before the hub is made, so every time the hub takes comes from it.
  time::ScopedClock using_it{clock};
  EventHub hub({.reply_hold = 10min});
  auto stream = hub.open("p", std::nullopt);
  reply(hub, "p", "old");
  // Taking the frame does not confirm it: the reply stays held until the page acknowledges it or
  // the hold of 10 minutes runs out, here at minute 11.
  ASSERT_NE(frames_after_start(*stream), "");
  clock.advance(11min);
  reply(hub, "p", "new");
  EXPECT_EQ(frames_after_start(*hub.open("p", std::nullopt)), "id: 2\nevent: ipc_reply\ndata: new\n\n");
}

TEST(EventHub, PastItsBoundAPageGetsTheLossesOfItsOldestRepliesAndTheNewestWhole) {
  // A reply's frame of 100 bytes of payload is 129 bytes, its loss's 35.
  const std::string large(100, 'x');
  // Four payloads alone are 400 bytes, past the bound of 300, so the oldest replies must shrink to
  // their losses. They keep their ids, and the page still learns that each call was answered.
  EventHub hub({.max_held_bytes_per_page = 300});
  for (int i = 0; i < 4; ++i) reply(hub, "p", large);
  EXPECT_LE(hub.held_bytes(), 300u);
  // A reply larger than the bound is kept whole all the same.
  reply(hub, "p", std::string(400, 'y'));
  EXPECT_EQ(frames_after_start(*hub.open("p", std::nullopt)),
            "id: 1\nevent: ipc_reply\ndata: \"lost\"\n\n"
            "id: 2\nevent: ipc_reply\ndata: \"lost\"\n\n"
            "id: 3\nevent: ipc_reply\ndata: \"lost\"\n\n"
            "id: 4\nevent: ipc_reply\ndata: \"lost\"\n\n"
            "id: 5\nevent: ipc_reply\ndata: " + std::string(400, 'y') + "\n\n");
}

TEST(EventHub, AReaderFarBehindGetsEveryReplyOfABurstInOrder) {
  EventHubOptions options;
  // Far below the 60 MB sent: this bound must not end the stream over replies to its own page,
  // only over events for all.
  options.max_queued_bytes = 1024 * 1024;
  EventHub hub(options);
  auto stream = hub.open("p", std::nullopt);
  // 300 replies of 200 KB, 60 MB, sent before the reader takes any.
  const std::string large = "\"" + std::string(200 * 1024, 'x') + "\"";
  for (int i = 0; i < 300; ++i) reply(hub, "p", large);
  ASSERT_TRUE(hub.emit("app_log", "\"also\""));
  std::string frames;
  std::vector<std::string> ids;
  // 300 replies and one event make 301 ids. One next() need not match one frame, so the text is
  // gathered and cut at each blank line.
  while (ids.size() < 301) {
    auto taken = stream->next(kNoWait);
    ASSERT_TRUE(taken) << "the stream was ended after " << ids.size();
    ASSERT_FALSE(taken->empty()) << "nothing more after " << ids.size();
    frames += *taken;
    for (auto end = frames.find("\n\n"); end != std::string::npos; end = frames.find("\n\n")) {
      const std::string block = frames.substr(0, end);
      frames.erase(0, end + 2);
      // For a block starting "id: 17" the line break is at 6, so 6 - 4 = 2 characters are taken
      // after the prefix. The start block has no id and is passed over.
      if (block.starts_with("id: ")) ids.push_back(block.substr(4, block.find('\n') - 4));
      if (block.starts_with("id: ")) EXPECT_EQ(block.find("lost"), std::string::npos);
    }
  }
  // Ids count up from 1 without a gap, which shows that nothing was dropped or reordered.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], std::to_string(i + 1));
  EXPECT_EQ(hub.open_streams(), 1u);
}

TEST(EventHub, RepliesOfPagesThatWentAwayAreFreedAfterTheirStreamsClosed) {
  time::FakeClock clock{time::UtcInstant{} + 1000h};
  time::ScopedClock using_it{clock};
  EventHub hub({.reply_hold = 10min, .reconnect_grace = 30s});
  // A thousand reloads, each page opening its stream, getting a large reply and going away.
  const std::string large_reply = "\"" + std::string(4096, 'x') + "\"";
  for (int i = 0; i < 1000; ++i) {
    const std::string page = "page-" + std::to_string(i);
    auto stream = hub.open(page, std::nullopt);
    ::reply(hub, page, large_reply);
    // The reply was written but not confirmed, so closing the stream leaves it held.
    ASSERT_NE(frames_after_start(*stream).find("event: ipc_reply"), std::string::npos);
    stream->close();
    // At 100 ms a page, the grace of 30 s covers about the last 300 of the 1000 pages when the
    // loop ends.
    clock.advance(100ms);
  }
  // A reply's frame is at most 4,131 bytes here, its loss's 40.
  EXPECT_LE(hub.held_bytes(), 301u * 4131 + 1000u * 40) << "only the pages of the last 30 s keep their replies";

  // Once their grace has passed, at the next use of the hub or its sweep, only the losses stay;
  // once the hold has, nothing.
  clock.advance(31s);
  // No stream is opened and nothing is sent after the clock moves, so the sweep has to be called
  // for the limits to take effect.
  hub.drop_expired();
  EXPECT_LE(hub.held_bytes(), 1000u * 40);
  clock.advance(10min);
  hub.drop_expired();
  EXPECT_EQ(hub.held_replies(), 0u);
}

TEST(EventHub, AHeldReplyWaitsForItsPageWithinTheGraceAndItsLossWithinTheHold) {
  enum class Comes { whole, as_its_loss, not_at_all };
  struct Case {
    std::string_view name;
    std::chrono::seconds away;          // from the stream's close to the reconnect
    bool stream_open_meanwhile = false;  // the page's other stream stayed open
    bool written_meanwhile = false;      // and wrote the reply
    Comes reply_comes_again;
  };
  // With a grace of 30 s and a hold of 10 min, a page without a stream gets the whole reply at 29
  // s, its loss at 31 s and nothing at 11 min. An open second stream stops the grace from
  // counting. Once that stream has written the reply the hold applies, so it is gone at 11 min;
  // unwritten, it is still kept whole.
  const Case cases[] = {
      {"back within the grace", 29s, false, false, Comes::whole},
      {"back after the grace", 31s, false, false, Comes::as_its_loss},
      {"back after the hold", 11min, false, false, Comes::not_at_all},
      {"another stream of the page stayed open", 31s, true, false, Comes::whole},
      {"written, back within the hold", 9min, true, true, Comes::whole},
      {"written, never confirmed within the hold", 11min, true, true, Comes::not_at_all},
      {"never written, the other stream stalled", 11min, true, false, Comes::whole},
  };
  for (const Case& c : cases) {
    time::FakeClock clock{time::UtcInstant{} + 1000h};
    time::ScopedClock using_it{clock};
    EventHub hub({.reply_hold = 10min, .reconnect_grace = 30s});
    auto first = hub.open("p", std::nullopt);
    auto other = c.stream_open_meanwhile ? hub.open("p", std::nullopt) : nullptr;
    // Closed before the reply is sent, so the reply can only wait for `other` or for a later
    // stream. The clock stands still in between, so `away` counts from both.
    first->close();
    reply(hub, "p", "1");
    if (c.written_meanwhile) ASSERT_NE(frames_after_start(*other), "") << c.name;
    clock.advance(c.away);
    // Opens without a last id, as a page that confirms nothing, so whatever is still held comes
    // again.
    auto again = hub.open("p", std::nullopt);
    const std::string expected = c.reply_comes_again == Comes::whole         ? "id: 1\nevent: ipc_reply\ndata: 1\n\n"
                                 : c.reply_comes_again == Comes::as_its_loss ? "id: 1\nevent: ipc_reply\ndata: \"lost\"\n\n"
                                                                             : "";
    EXPECT_EQ(frames_after_start(*again), expected) << c.name;
  }
}

TEST(EventHub, AStreamThatFallsFarBehindOnEventsForAllIsEnded) {
  EventHub hub({.max_queued_bytes = 100});
  auto stream = hub.open("p", std::nullopt);
  // Takes the start first, so that the queue is empty when the large event arrives.
  ASSERT_EQ(stream->next(kNoWait), kStart);
  ASSERT_TRUE(hub.emit("app_log", std::string(200, 'x')));
  EXPECT_EQ(hub.open_streams(), 1u) << "one frame of any size is taken";
  // The queue now holds over 200 bytes against a bound of 100, so one more event ends the stream.
  // The reader then gets nullopt, not the frame still queued.
  ASSERT_TRUE(hub.emit("app_log", "more"));
  EXPECT_EQ(stream->next(kNoWait), std::nullopt);
  EXPECT_EQ(hub.open_streams(), 0u);
}

TEST(EventHub, ClosingEndsEveryStreamAndLaterOnes) {
  EventHub hub;
  auto stream = hub.open("p", std::nullopt);
  hub.close_all();
  // An ended stream gives nullopt, where an idle one would give an empty string after the wait.
  // The hub stays closed, so a page that opens afterwards gets an ended stream too.
  EXPECT_EQ(stream->next(1min), std::nullopt);
  EXPECT_EQ(hub.open("q", std::nullopt)->next(1min), std::nullopt);
}
