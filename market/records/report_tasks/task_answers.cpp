/*
 * Maps the creation and status answers of a report task onto nested records: an outer one holding
 * `data`, and an inner one holding the single text the flow needs. Whole bodies go through
 * json::read, while a status value inside a larger document can be read from an already positioned
 * reader.
 */
#include "market/records/report_tasks/task_answers.h"

#include "core/json/json.h"
#include "core/json/record.h"
#include "market/records/record_text.h"

namespace quillon::market {

using namespace json::fields;

const json::RecordTable& CreateData::json_table() {
  static const json::RecordTable table{"CreateData", {field<&CreateData::taskId>("taskId", optional)}};
  return table;
}

const json::RecordTable& CreateResp::json_table() {
  // Absence is possible at two levels, so `data` has to be tested before the `taskId` inside it.
  static const json::RecordTable table{"CreateResp", {field<&CreateResp::data>("data", optional)}};
  return table;
}

const json::RecordTable& StatusData::json_table() {
  static const json::RecordTable table{"StatusData", {field<&StatusData::status>("status", optional)}};
  return table;
}

const json::RecordTable& StatusResp::json_table() {
  static const json::RecordTable table{"StatusResp", {field<&StatusResp::data>("data", optional)}};
  return table;
}

std::expected<CreateResp, json::ReadError> read_create_resp(std::string_view body) {
  return json::read<CreateResp>(body, json::Use::answer_text);
}

std::expected<StatusResp, json::ReadError> read_status_resp(std::string_view body) {
  return json::read<StatusResp>(body, json::Use::answer_text);
}

// Fills the caller's record instead of returning a new one, so check the result before using
// `data`: after a failure it still holds its earlier values.
bool read_status_data(json::Reader& reader, StatusData& data) {
  return read_record_at(reader, data);
}

}  // namespace quillon::market
