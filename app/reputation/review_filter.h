#pragma once
// The `filter` of `list_reviews`: every condition optional (missing or null sets none), so an empty
// object lists everything; `list_reviews` applies the paging defaults and bounds. The array form
// must give all nine values, `rating_max` last.

#include <cstdint>
#include <optional>

#include "app/reputation/store/reputation_store.h"
#include "core/json/fwd.h"

namespace quillon::reputation {

// The conditions first, in declaration order, then the page.
struct ReviewFilter : ReviewConditions {
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::reputation
