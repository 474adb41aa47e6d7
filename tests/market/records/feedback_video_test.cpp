/*
 * Checks that a feedback video can be read and written again without losing keys the record has no
 * field for. Most checks go through one helper that reads a text, requires its end and writes the
 * result, or gives the reader's message, so a single string comparison covers success and failure
 * alike. One sample comes from the stored feedbacks answer, and the others are short texts for key
 * order, repeated keys and wrong types.
 */
#include "market/records/feedback_video.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/reader.h"
#include "tests/market/records/fixture_file.h"

namespace quillon::market {
namespace {

// A video read through its reader and written back, or the reading error.
std::string round_trip(std::string_view text) {
  json::Reader reader(text, json::Use::answer_text);
  WBFeedbackVideo video;
  // The end is checked only after a successful read, and both steps leave their fault in the same
  // reader, so one `error()` serves for either.
  if (!read_wb_feedback_video(reader, video) || !reader.expect_end()) return reader.error().message;
  json::Writer writer;
  write_wb_feedback_video(writer, video);
  return std::move(writer).finish().value();
}

// data.feedbacks[0].video of the feedbacks answer, as text.
std::string published_video() {
  using namespace testing;
  // `feedback` refers into `answer`, so the parsed answer must stay a named local until the text
  // has been made.
  auto answer = wb_fixture_value("feedbacks/api.v1.feedbacks.json");
  auto& feedback = array_of(object_of(object_of(answer)["data"])["feedbacks"]).at(0);
  return text_of(object_of(feedback)["video"]);
}

TEST(WBFeedbackVideo, ThePublishedVideoKeepsItsFurtherKeys) {
  const auto video = json::read<WBFeedbackVideo>(published_video(), json::Use::answer_text);
  ASSERT_TRUE(video.has_value()) << video.error().text();
  EXPECT_FALSE(video->uri.has_value());
  EXPECT_EQ(video->previewImage,
            "https://videofeedback01.wbbasket.ru/8defc853-7f62-4d6d-b236-8a16cfb63128/preview.webp");
  // `durationSec` and `link` have no field of their own in the record, yet they come back after
  // the two addresses.
  EXPECT_EQ(round_trip(published_video()),
            R"({"uri":null,)"
            R"("previewImage":"https://videofeedback01.wbbasket.ru/8defc853-7f62-4d6d-b236-8a16cfb63128/preview.webp",)"
            R"("durationSec":10,)"
            R"("link":"https://videofeedback01.wbbasket.ru/8defc853-7f62-4d6d-b236-8a16cfb63128/index.m3u8"})");
}

TEST(WBFeedbackVideo, IsWrittenWithBothAddressesThenTheFurtherKeysInByteOrder) {
  // Byte order puts capitals first, so `B` and `URI` precede `x` and `z`, and a nested object is
  // sorted too. Of the two `z` values 1 and 3 the later one is kept. `-0` is written as -0.0,
  // which keeps its sign.
  const struct {
    std::string_view text;
    std::string_view written;
  } cases[] = {
      {"{}", R"({"uri":null,"previewImage":null})"},
      {R"({"uri":"","previewImage":null})", R"({"uri":"","previewImage":null})"},
      // A key given twice holds its later value.
      {R"({"uri":null,"uri":"x"})", R"({"uri":"x","previewImage":null})"},
      {R"({"URI":"u","z":1,"B":2,"z":3,"x":{"b":null,"a":[null]}})",
       R"({"uri":null,"previewImage":null,"B":2,"URI":"u","x":{"a":[null],"b":null},"z":3})"},
      {R"({"d":4,"c":3.5,"b":-0,"a":"x"})", R"({"uri":null,"previewImage":null,"a":"x","b":-0.0,"c":3.5,"d":4})"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip(c.text), c.written) << c.text;
}

TEST(WBFeedbackVideo, FailuresNameTheFault) {
  // A repeated key is checked at each occurrence, so a good first `uri` does not hide a bad second
  // one. The array form is refused for this record, and a further key must still hold valid JSON,
  // as the broken list under `z` shows.
  const struct {
    std::string_view text;
    std::string_view message;
  } cases[] = {
      {R"({"uri":"a","uri":5})", "invalid type: integer `5`, expected a string"},
      {R"({"previewImage":null,"previewImage":2})", "invalid type: integer `2`, expected a string"},
      {R"({"uri":5})", "invalid type: integer `5`, expected a string"},
      {R"({"previewImage":{}})", "invalid type: map, expected a string"},
      {"[]", "invalid type: sequence, expected struct WBFeedbackVideo"},
      {R"("x")", "invalid type: string \"x\", expected struct WBFeedbackVideo"},
      {"true", "invalid type: boolean `true`, expected struct WBFeedbackVideo"},
      {R"({"z":[1,}})", "expected value"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace quillon::market
