#pragma once
// The one guard of the two synchronisations (`sync_data`, `sync_data_range`): `is_syncing` of
// AppStatus, tested and set under one hold of the status lock so that of two runs started together
// exactly one proceeds, and cleared by the run's end under the same lock. The steps that delete or
// replace the cabinet's rows take the same guard from their side (`cabinet_rewrite`,
// app/state/cabinet_rewrite_guard.h): no run starts while one works, and they are refused while a
// run goes on. A refused start changes nothing: not the status, not `sync_cancel`, not the running
// run or step.
//
// The guard does not own the cancel flag or the sync-log row; the run clears the one and closes the
// other itself.

#include <expected>
#include <string>
#include <string_view>

#include "app/state/app_state.h"

namespace quillon::sync {

inline constexpr std::string_view sync_already_running_text = "Синхронизация уже выполняется.";
inline constexpr std::string_view wildberries_not_connected_text = "❌ Не подключен к Wildberries";

class SyncRunGuard {
 public:
  // Refuses with sync_already_running_text while a run goes on, with the sentence of
  // sync_refused_during while a step rewrites the cabinet's rows, else with
  // wildberries_not_connected_text when no marketplace
  // connection is set; otherwise sets `is_syncing` and `message` = `running_message`.
  static std::expected<SyncRunGuard, std::string> begin(app::AppState& state, std::string running_message);

  SyncRunGuard(SyncRunGuard&& other) noexcept;
  SyncRunGuard& operator=(SyncRunGuard&&) = delete;
  // A run that was not ended (an exception left its frame) still clears `is_syncing`.
  ~SyncRunGuard();

  // A failed run: `message` "❌ Ошибка: <error>".
  void end_failed(std::string_view error);
  // A run that came through: `message`, and `last_sync` = the local time now ("%Y-%m-%d %H:%M:%S")
  // when `stamp_last_sync`.
  void end(std::string message, bool stamp_last_sync);

 private:
  explicit SyncRunGuard(app::AppState& state) : state_(&state) {}
  app::AppState* state_;  // null once ended or moved from
};

// "❌ Ошибка: <error>", the status line of a failed run.
std::string sync_failed_message(std::string_view error);

}  // namespace quillon::sync
