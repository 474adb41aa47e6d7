#pragma once
// The guard of the recompute of the profit and loss after a change of cost prices
// (app/analytics/pnl/pnl_recompute.h), which writes the cabinet's rows in steps long after the
// change has answered. While it lives, a step that deletes or replaces those rows (a clearing, the
// wipe, the rebuild from raw, an import or a restore: cabinet_rewrite_guard.h) is refused at once
// with a sentence naming the recompute; a recompute asked while such a step works waits for the
// step's end and then begins. The two are tested and set under one hold of the status lock
// (`pnl_recomputing` and `cabinet_rewrite` of AppStatus), so that neither ever begins under the
// other: no recompute writes a discarded vault's costs into the file that replaced it.

#include <functional>
#include <optional>

#include "app/state/app_state.h"

namespace quillon::app {

class CabinetRecomputeGuard {
 public:
  // Begins at once unless a step rewrites the cabinet's rows. Then it answers none and keeps
  // `resume`, which that step's guard calls once the step has ended, on the step's thread and
  // outside the status lock, so that it may begin again. One recompute waits at a time.
  static std::optional<CabinetRecomputeGuard> begin_or_wait(AppState& state, std::function<void()> resume);

  CabinetRecomputeGuard(CabinetRecomputeGuard&& other) noexcept;
  CabinetRecomputeGuard& operator=(CabinetRecomputeGuard&&) = delete;
  ~CabinetRecomputeGuard();

 private:
  explicit CabinetRecomputeGuard(AppState& state) : state_(&state) {}
  AppState* state_;  // null once moved from
};

}  // namespace quillon::app
