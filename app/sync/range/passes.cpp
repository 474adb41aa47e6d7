#include "app/sync/range/passes.h"

#include "app/compliance/range_pass.h"
#include "app/reputation/range_pass.h"

namespace quillon::sync {

app::RangePasses& range_passes() {
  // The compliance and reputation features fill these slots.
  static app::RangePasses passes{
      .compliance = compliance::run_compliance_pass,
      .reputation = reputation::run_reputation_pass,
  };
  return passes;
}

}  // namespace quillon::sync
