#pragma once
// The seller-information answer (GET /api/v1/seller-info). The token check only needs it to read:
// a record read means the token works, and the record is then dropped. Every key may be left out
// and reads as empty text then.

#include <expected>
#include <string>
#include <string_view>

#include "core/json/fwd.h"
#include "core/json/read_error.h"

namespace quillon::market {

struct WBSellerInfo {
  std::string name;
  std::string sid;  // always a JSON string, never a number
  std::string tradeMark;  // may be empty

  static const json::RecordTable& json_table();
};

// The whole answer body; only white space may follow the record.
std::expected<WBSellerInfo, json::ReadError> read_wb_seller_info(std::string_view body);

}  // namespace quillon::market
