#pragma once
// One row of the acceptance report download (GET
// /api/v1/acceptance_report/tasks/{taskId}/download). Only read, from answer text. Every key may
// be absent or null, and the array form may stop early.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::market {

struct WBAcceptanceItem {
  std::optional<std::int64_t> count;
  std::optional<std::string> giCreateDate;
  std::optional<std::int64_t> incomeId;
  std::optional<std::int64_t> nmID;  // spelled with a capital D here
  std::optional<std::string> shkCreateDate;  // its first ten characters are the cost row's day
  std::optional<std::string> subjectName;
  std::optional<double> total;

  bool operator==(const WBAcceptanceItem&) const = default;
  static constexpr std::string_view list_key = "nmID";
  static const json::RecordTable& json_table();
};

// A download answer body; a row that does not read is left out and noted.
std::expected<json::RecordList<WBAcceptanceItem>, json::ReadError> read_wb_acceptance_items(
    std::string_view body);

}  // namespace quillon::market
