#pragma once
// One entry of the advertising spend history (GET /adv/v1/upd). Only read, from answer text. Every
// key may be absent or null, and the array form may stop early.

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

struct WBAdSpendItem {
  std::optional<std::int64_t> updNum;
  std::optional<std::string> updTime;  // its first ten characters are the day of the spend
  std::optional<double> updSum;
  std::optional<std::int64_t> advertId;
  std::optional<std::string> campName;
  std::optional<std::int64_t> advertType;
  std::optional<std::string> paymentType;
  std::optional<std::int64_t> advertStatus;

  bool operator==(const WBAdSpendItem&) const = default;
  static constexpr std::string_view list_key = "advertId";
  static const json::RecordTable& json_table();
};

// An answer body; an entry that does not read is left out and noted.
std::expected<json::RecordList<WBAdSpendItem>, json::ReadError> read_wb_ad_spend_items(std::string_view body);

}  // namespace quillon::market
