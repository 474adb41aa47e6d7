// The eight log-line emitters: one "app_log" event each, the prefix's exact bytes before the text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/events/emit_event.h"
#include "app/events/log_lines.h"
#include "tests/app/support/recording_event_sink.h"

namespace quillon::app {
namespace {

using testing::RecordedEvent;
using testing::RecordingEventSink;

// Drives the log-line emitters through a table of function and prefix, with a recording sink in
// place of the window. Each emitter joins its prefix to the message and sends the result as a JSON
// string in an "app_log" event. The emitters drop a failed send, while emit_event, also tested
// here, returns the sink's error to its caller.
struct Emitter {
  void (*emit)(const webview::AppHandle&, std::string_view);
  const char* prefix;
};

// Written as bytes so that the variation selector and the spaces can be seen: info and warning
// have the selector and two spaces, the others one space and no selector.
const Emitter emitters[] = {
    {emit_log_info, "\xE2\x84\xB9\xEF\xB8\x8F\x20\x20"},    {emit_log_success, "\xE2\x9C\x85\x20"},
    {emit_log_error, "\xE2\x9D\x8C\x20"},                   {emit_log_warning, "\xE2\x9A\xA0\xEF\xB8\x8F\x20\x20"},
    {emit_log_package, "\xF0\x9F\x93\xA6\x20"},             {emit_log_stats, "\xF0\x9F\x93\x8A\x20"},
    {emit_log_notice, "\xF0\x9F\x93\xA2\x20"},              {emit_log_progress, "\xE2\x8F\xB3\x20"},
};

webview::AppHandle handle_with(std::shared_ptr<RecordingEventSink> sink) {
  webview::AppHandle app;
  app.events = std::move(sink);
  return app;
}

TEST(LogLines, AnEmptyMessageIsThePrefixAlone) {
  for (const auto& [emit, prefix] : emitters) {
    // A new sink for each emitter, so the list holds that emitter's event alone.
    auto sink = std::make_shared<RecordingEventSink>();
    emit(handle_with(sink), "");
    EXPECT_EQ(sink->events(), (std::vector<RecordedEvent>{{"app_log", '"' + std::string(prefix) + '"'}})) << prefix;
  }
}

TEST(LogLines, TheMessageFollowsThePrefixAsAJsonString) {
  auto sink = std::make_shared<RecordingEventSink>();
  const auto app = handle_with(sink);
  // A check mark in the message itself is kept, so the line shows two.
  emit_log_success(app, "✅ done");
  // The quote and the newline must arrive escaped, or the payload would not be valid JSON.
  emit_log_info(app, "a\"b\n");
  EXPECT_EQ(sink->events(), (std::vector<RecordedEvent>{{"app_log", "\"✅ ✅ done\""},
                                                        {"app_log", "\"ℹ️  a\\\"b\\n\""}}));
}

TEST(LogLines, AFailedEmitIsDroppedSilently) {
  auto sink = std::make_shared<RecordingEventSink>();
  sink->refuse_all("stream closed");
  ::testing::internal::CaptureStderr();
  for (const auto& [emit, prefix] : emitters) emit(handle_with(sink), "x");
  // This handle has a null sink, which must be passed over as quietly as a sink that refuses.
  emit_log_info(webview::AppHandle{}, "no sink at all");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(sink->events().empty());
}

TEST(EmitEvent, ReturnsTheSinksRefusal) {
  auto sink = std::make_shared<RecordingEventSink>();
  const auto app = handle_with(sink);
  EXPECT_TRUE(emit_event(app, "token_changed", "null").has_value());
  sink->refuse_all("event name refused");
  // The same call succeeded a moment ago, so the error can come only from the sink's refusal.
  EXPECT_EQ(emit_event(app, "token_changed", "null").error(), "event name refused");
  // Only the accepted event is recorded; the refused one leaves no trace.
  EXPECT_EQ(sink->events(), (std::vector<RecordedEvent>{{"token_changed", "null"}}));
}

}  // namespace
}  // namespace quillon::app
