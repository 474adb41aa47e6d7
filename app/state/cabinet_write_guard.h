#pragma once
// The guard of the runs beside the two synchronisations that fetch from the marketplace and write
// the cabinet's tables or raw store: the compliance, reputation, promotions, office-stock, supplies,
// SKU and warehouse-speed runs, the token connection, the bulk queue of answers and the answers
// posted by hand or by the background sender. Any number of them run together and beside a
// synchronisation; each counts itself in `cabinet_writers` of AppStatus, tested against
// `cabinet_rewrite` and raised under one hold of the status lock. A step that deletes or replaces
// the cabinet's rows (cabinet_rewrite_guard.h) sets `cabinet_rewrite` under the same hold only
// while the count is 0, so that no such run writes the old cabinet's rows into a wiped, cleared or
// replaced vault. A refused start changes nothing.

#include <expected>
#include <string>

#include "app/state/app_state.h"

namespace quillon::app {

class CabinetWriteGuard {
 public:
  // Refuses with the sentence of exchange_refused_during while a step rewrites the cabinet's rows;
  // otherwise counts the run in until the guard ends.
  static std::expected<CabinetWriteGuard, std::string> begin(AppState& state);

  CabinetWriteGuard(CabinetWriteGuard&& other) noexcept;
  CabinetWriteGuard& operator=(CabinetWriteGuard&&) = delete;
  ~CabinetWriteGuard() { end(); }

  // Counts the run out, as the guard's end does; later calls do nothing. A task that holds the
  // guard among its captures ends it in its body, while the captures that keep the state alive
  // are still there.
  void end();

 private:
  explicit CabinetWriteGuard(AppState& state) : state_(&state) {}
  AppState* state_;  // null once ended or moved from
};

}  // namespace quillon::app
