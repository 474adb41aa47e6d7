#pragma once
// The first two answers of a report task (paid storage or acceptance): the creation, which gives
// the task's identifier, and each status poll. Only read, from answer text. The published schemas
// require none of their keys: `data`, `taskId` and `status` absent or null read as none.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/fwd.h"
#include "core/json/read_error.h"

namespace quillon::json {
class Reader;
}  // namespace quillon::json

namespace quillon::market {

struct CreateData {
  std::optional<std::string> taskId;  // exactly as given; a number is refused

  static const json::RecordTable& json_table();
};

struct CreateResp {
  std::optional<CreateData> data;

  static const json::RecordTable& json_table();
};

// The task's state, compared exactly by the flow: "done", "canceled", "purged", anything else
// (none among them) meaning still running.
struct StatusData {
  std::optional<std::string> status;

  static const json::RecordTable& json_table();
};

struct StatusResp {
  std::optional<StatusData> data;

  static const json::RecordTable& json_table();
};

std::expected<CreateResp, json::ReadError> read_create_resp(std::string_view body);
std::expected<StatusResp, json::ReadError> read_status_resp(std::string_view body);
// The value at the reader's position (the `data` of a status answer), consumed whole; `data` is
// left as it was when the read fails.
bool read_status_data(json::Reader& reader, StatusData& data);

}  // namespace quillon::market
