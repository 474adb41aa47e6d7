#pragma once
// The `filter` of `list_reviews` and `count_reviews`: every condition optional (missing or null sets
// none), so an empty object lists everything; `list_reviews` applies the paging defaults and
// bounds, `count_reviews` reads no page. The array form must give the first nine values,
// `rating_max` ninth; `has_photo` and `after` may be left off its end.

#include <cstdint>
#include <optional>

#include "app/reputation/store/reputation_store.h"
#include "core/json/fwd.h"

namespace quillon::reputation {

// The conditions first, in declaration order, then the page.
struct ReviewFilter : ReviewConditions {
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;
  // The last row of the page before: the page starts after it (then `offset` counts from there).
  std::optional<ReviewListKey> after;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::reputation
