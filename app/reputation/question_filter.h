#pragma once
// The `filter` of `list_questions`: answered or unanswered only (missing or null: both) and the page,
// whose defaults and bounds `list_questions` applies. The array form must give all three values.

#include <cstdint>
#include <optional>

#include "core/json/fwd.h"

namespace quillon::reputation {

struct QuestionFilter {
  std::optional<bool> is_answered;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> offset;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::reputation
