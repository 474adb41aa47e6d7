/*
 * Maps a review's video to and from JSON through one table, which also carries the keys it does
 * not list.
 */
#include "market/records/feedback_video.h"

#include "core/json/record.h"

namespace quillon::market {

const json::RecordTable& WBFeedbackVideo::json_table() {
  using namespace json::fields;
  // For {"uri": "a", "x": 1}, uri is "a", previewImage is none and extra holds only "x".
  static const json::RecordTable table{"WBFeedbackVideo", {
      field<&WBFeedbackVideo::uri>("uri", optional),
      field<&WBFeedbackVideo::previewImage>("previewImage", optional),
      further_keys<&WBFeedbackVideo::extra>(),
  }};
  return table;
}

bool read_wb_feedback_video(json::Reader& reader, WBFeedbackVideo& video) {
  return WBFeedbackVideo::json_table().read(reader, &video);
}

void write_wb_feedback_video(json::Writer& writer, const WBFeedbackVideo& video) {
  WBFeedbackVideo::json_table().write(writer, &video);  // holds no path: cannot fail
}

}  // namespace quillon::market
