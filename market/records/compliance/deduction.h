#pragma once
// The deductions answer (GET /api/analytics/v1/deductions): charges for substituted goods and wrong
// enclosures, each naming an old and a new item, one page per request. The compliance sync keeps
// each period's deductions as the stored list "wb_deductions", which the materialisation reads
// back. A page's deduction that does not read is left out of it and noted; a stored list is read
// whole. Any other fault is one error; the values stay as received.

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

struct WBDeduction {
  std::string dtBonus;  // as received, never parsed; empty when left out
  std::optional<std::int64_t> nmId;
  std::optional<std::int64_t> oldShkId;
  std::optional<std::string> oldColor;
  std::optional<std::string> oldSize;
  std::optional<std::string> oldSku;  // a text, not a number
  std::optional<std::string> oldVendorCode;
  std::optional<std::int64_t> newShkId;
  std::optional<std::string> newColor;
  std::optional<std::string> newSize;
  std::optional<std::string> newSku;
  std::optional<std::string> newVendorCode;
  double bonusSumm = 0;  // two m's, as the marketplace spells it; 0 when left out
  std::optional<std::string> bonusType;
  std::vector<std::string> photoUrls;  // absent reads as empty; null fails

  bool operator==(const WBDeduction&) const = default;
  static constexpr std::string_view list_key = "nmId";
  static const json::RecordTable& json_table();
};

struct WBDeductionsData {
  json::RecordList<WBDeduction> reports;  // absent reads as empty; null fails
  std::int64_t total = 0;            // as given, not interpreted

  static const json::RecordTable& json_table();
};

struct WBDeductionsResponse {
  WBDeductionsData data;

  static const json::RecordTable& json_table();
};

// An answer page.
std::expected<WBDeductionsResponse, json::ReadError> read_wb_deductions_response(std::string_view body);
// One value of an answer: a page's `data`, or one deduction (object or array form).
std::expected<WBDeductionsData, json::ReadError> read_wb_deductions_data(std::string_view value);
std::expected<WBDeduction, json::ReadError> read_wb_deduction(std::string_view value);
// A stored "wb_deductions" list: its texts must be valid UTF-8.
std::expected<std::vector<WBDeduction>, json::ReadError> read_wb_deduction_list(std::string_view stored);

// All fifteen keys in declaration order, a none as null; the same records always give the same text.
std::string write_wb_deduction(const WBDeduction& deduction);
std::string write_wb_deduction_list(const std::vector<WBDeduction>& deductions);

}  // namespace quillon::market
