#pragma once
// The video of a customer review: the value of a feedback's "video" key. Besides its two addresses
// it keeps every other key the marketplace sent, so that a feedback written back to the raw store
// still carries them.

#include <map>
#include <optional>
#include <string>

#include "core/json/fwd.h"
#include "core/json/value.h"

namespace quillon::json {
class Reader;
class Writer;
}  // namespace quillon::json

namespace quillon::market {

struct WBFeedbackVideo {
  std::optional<std::string> uri;
  std::optional<std::string> previewImage;
  std::map<std::string, json::Value> extra;  // never "uri" or "previewImage"

  static const json::RecordTable& json_table();
};

// One video object at the reader's position (an object only; null is the feedback's to handle).
// False on failure, which the reader keeps.
bool read_wb_feedback_video(json::Reader& reader, WBFeedbackVideo& video);

// "uri", "previewImage" (null when absent), then the further keys in ascending byte order.
void write_wb_feedback_video(json::Writer& writer, const WBFeedbackVideo& video);

}  // namespace quillon::market
