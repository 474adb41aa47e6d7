#pragma once
// The guard of the steps that delete or replace the cabinet's rows: the clearing of all the
// marketplace data or of a period, the cabinet wipe, the rebuild from the raw store, a vault import
// and a snapshot restore. One runs at a time, and none beside a run that writes those rows: a
// synchronisation (`is_syncing`, app/sync/run_guard.h), another run that talks to the marketplace
// (`cabinet_writers`, cabinet_write_guard.h) or the recompute of the profit and loss
// (`pnl_recomputing`, cabinet_recompute_guard.h). The step names itself in `cabinet_rewrite` of
// AppStatus, tested against the others and set under one hold of the status lock, and the runs
// test it there in turn; so of a step and a run asked together exactly one goes on and the other is
// refused at once, touching nothing, with a sentence that names what runs. The recompute alone is
// not refused: it waits, and the step's end starts it.

#include <expected>
#include <string>

#include "app/state/app_state.h"
#include "app/state/cabinet_rewrite.h"

namespace quillon::app {

class CabinetRewriteGuard {
 public:
  // Refuses while a synchronisation, another such step, a run that writes the cabinet's rows or the
  // recompute goes on; otherwise names `step` as the one running until the guard ends, which then
  // starts the recompute that waits for it.
  static std::expected<CabinetRewriteGuard, std::string> begin(AppState& state, CabinetRewrite step);

  CabinetRewriteGuard(CabinetRewriteGuard&& other) noexcept;
  CabinetRewriteGuard& operator=(CabinetRewriteGuard&&) = delete;
  ~CabinetRewriteGuard();

 private:
  explicit CabinetRewriteGuard(AppState& state) : state_(&state) {}
  AppState* state_;  // null once moved from
};

}  // namespace quillon::app
