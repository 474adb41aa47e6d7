#include "app/sync/range/passes.h"

namespace quillon::app {

RangePasses& range_passes() {
  // The compliance and reputation features fill these slots.
  static RangePasses passes{};
  return passes;
}

}  // namespace quillon::app
