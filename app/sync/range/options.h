#pragma once
// The options of an interval synchronisation (argument `options`): whether a single-day run also
// runs the compliance pass and the reputation pass. Read from an object ("load_compliance",
// "load_reputation"; a missing key is false, other keys are ignored, a key given twice or a value
// that is not a boolean fails) or from an array of at most two booleans in that order.

#include "core/json/fwd.h"

namespace quillon::sync {

struct SyncRangeOptions {
  bool load_compliance = false;
  bool load_reputation = false;

  bool operator==(const SyncRangeOptions&) const = default;
  static const json::RecordTable& json_table();
};

}  // namespace quillon::sync
