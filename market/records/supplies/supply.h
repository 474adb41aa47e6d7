#pragma once
// The FBW supplies list (POST /api/v1/supplies): its answer pages, which the supplies
// synchronisation keeps as the stored "wb_supplies" pages, and the filter it sends as the body.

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

// One supply. Every key may be absent: the two codes then read 0, the others none; a null code
// fails. The array form may stop early.
struct WBSupply {
  std::optional<std::string> phone;
  std::optional<std::int64_t> supplyID;  // a supply without it gives no `supplies` row
  std::optional<std::int64_t> preorderID;
  std::optional<std::string> createDate;
  std::optional<std::string> supplyDate;
  std::optional<std::string> factDate;
  std::optional<std::string> updatedDate;
  std::int64_t statusID = 0;
  std::int64_t boxTypeID = 0;
  std::optional<bool> isBoxOnPallet;

  bool operator==(const WBSupply&) const = default;
  static constexpr std::string_view list_key = "supplyID";
  static const json::RecordTable& json_table();
};

// One date window of the filter, days as "%Y-%m-%d".
struct SuppliesDateFilter {
  std::string from;
  std::string till;
  std::string type;  // which date of the supply, such as "factDate"

  static const json::RecordTable& json_table();
};

// The request body; each list is left out when empty.
struct SuppliesFilter {
  std::vector<SuppliesDateFilter> dates;
  std::vector<std::int32_t> statusIDs;

  static const json::RecordTable& json_table();
};

// An answer page; a supply that does not read is left out and noted.
std::expected<json::RecordList<WBSupply>, json::ReadError> read_wb_supplies(std::string_view body);
// A stored "wb_supplies" page: its texts must be valid UTF-8.
std::expected<std::vector<WBSupply>, json::ReadError> read_stored_wb_supplies(std::string_view stored);
// The stored "wb_supplies" page: all ten keys of every supply, a none as null.
std::string write_wb_supplies(const std::vector<WBSupply>& supplies);
// The request body.
std::string write_supplies_filter(const SuppliesFilter& filter);

}  // namespace quillon::market
