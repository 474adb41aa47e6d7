#pragma once
// The `filter` of `list_reviews`: every condition optional (missing or null sets none), so an empty
// object lists everything; `list_reviews` applies the paging defaults and bounds.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::reputation {

struct ReviewFilter {
  std::optional<std::string> date_from;
  std::optional<std::string> date_to;
  std::optional<std::int32_t> rating;
  std::optional<bool> is_answered;
  std::optional<std::int64_t> nm_id;
  std::optional<std::string> search_text;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::reputation
