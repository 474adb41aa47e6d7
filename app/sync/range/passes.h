#pragma once
// The slots of the interval synchronisation's two optional passes, which passes.cpp fills with the
// compliance and reputation features' passes; the seam's types and what a pass may do are in
// app/sync_contract/optional_passes.h.

#include "app/sync_contract/optional_passes.h"

namespace quillon::sync {

// The process's passes; tests may put their own in place for a while.
app::RangePasses& range_passes();

}  // namespace quillon::sync
