/*
 * Starts, cancels and lists warehouse-speed refreshes for one fixed seller. A start passes the
 * write guard, then the slot claim, then a count of the work, and only after these hands the
 * shared database, cancel flag and slot to a task on the spawner. Flag and slot are the same
 * objects in AppState and in the task, which is how a cancel reaches a run already under way.
 * Errors are returned as text ready to show.
 */
#include "app/wb_public/refresh_commands.h"

#include "app/db/database.h"
#include "app/db/storage_errors.h"
#include "app/state/cabinet_write_guard.h"
#include "app/wb_public/refresh_run.h"
#include "app/wb_public/texts.h"
#include "core/json/record.h"

namespace quillon::wb_public {
namespace {

constexpr std::int64_t seller_id = 1;
// Used both for the estimate in count_work and for the task's params, so that the two count the
// same steps.
constexpr std::size_t chunk_size = 100;
constexpr std::uint64_t pause_ms = 200;
constexpr std::uint32_t default_list_limit = 10;

// Claims the empty slot with the marker 0; false when it holds a run or a claim.
bool claim_slot(app::SpeedRefreshSlot& slot) {
  // Test and write share one hold of the slot; split in two, they would let two starts both find
  // it empty.
  return slot.with([](std::optional<std::int64_t>& held) {
    if (held) return false;
    held = 0;
    return true;
  });
}

// Makes the same two reads as the task, so that a missing SKU list or catalogue is refused before
// anything is spawned. The task reads again, so its totals can differ if the tables change in
// between.
std::expected<SpeedRefreshStarted, std::string> count_work(db::Database& database) {
  auto skus = db::with_error_text(list_seller_skus_for_polling(database, seller_id), texts::read_skus_failed);
  if (!skus) return std::unexpected(skus.error());
  if (skus->empty()) return std::unexpected(std::string{texts::seller_has_no_skus});
  auto catalogue = db::with_error_text(list_dest_catalog(database), texts::read_catalog_failed);
  if (!catalogue) return std::unexpected(catalogue.error());
  if (catalogue->empty()) return std::unexpected(std::string{texts::catalog_empty});
  // Rounds up: 250 SKUs give (250 + 99) / 100 = 3 chunks, and with 40 destinations 120 steps.
  const std::uint64_t chunks = (skus->size() + chunk_size - 1) / chunk_size;
  return SpeedRefreshStarted{
      .refresh_id = 0,
      .skus_total = static_cast<std::int32_t>(skus->size()),
      .dests_total = static_cast<std::int32_t>(catalogue->size()),
      .estimated_total_steps = catalogue->size() * chunks,
  };
}

}  // namespace

const json::RecordTable& SpeedRefreshStarted::json_table() {
  using namespace json::fields;
  using S = SpeedRefreshStarted;
  static const json::RecordTable table{"SpeedRefreshStarted", {
      field<&S::refresh_id>("refresh_id"),
      field<&S::skus_total>("skus_total"),
      field<&S::dests_total>("dests_total"),
      field<&S::estimated_total_steps>("estimated_total_steps"),
  }};
  return table;
}

std::pair<std::shared_ptr<app::SpeedRefreshSlot>, std::shared_ptr<time::CancelFlag>> new_speed_refresh_handles() {
  return {std::make_shared<app::SpeedRefreshSlot>(), std::make_shared<time::CancelFlag>()};
}

std::expected<SpeedRefreshStarted, std::string> start_warehouse_speed_refresh(app::AppState& state,
                                                                              const webview::AppHandle& app) {
  // Only a state made without a vault lacks the database.
  if (!state.db) return std::unexpected(std::string{texts::read_skus_failed} + std::string{texts::database_not_open});
  // Held by the run's task to its end.
  auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(std::move(writing.error()));
  if (!claim_slot(*state.speed_refresh_slot)) return std::unexpected(std::string{texts::refresh_running});
  auto started = count_work(*state.db);
  if (!started) {
    // No task will run to empty the slot, so the claim is given back here; otherwise later starts
    // would be refused.
    state.speed_refresh_slot->replace(std::nullopt);
    return started;
  }
  // Cleared only after the claim, so that a refused start cannot wipe out a cancel meant for the
  // running refresh, and before the spawn, so that an old cancel does not stop the new run.
  state.speed_refresh_cancel->clear();
  SpeedRefreshParams params{
      .app = app,
      .db = state.db,
      .cancel = state.speed_refresh_cancel,
      .slot = state.speed_refresh_slot,
      .seller_id = seller_id,
      .chunk_size = chunk_size,
      .pause_ms = pause_ms,
  };
  // The guard is ended in the task's body, while `params` still keeps the shell's state alive.
  app.spawner([params = std::move(params), writing = std::move(*writing)]() mutable {
    warehouse_speed_refresh_task(params);
    writing.end();
  });
  return started;
}

void cancel_warehouse_speed_refresh(app::AppState& state) { state.speed_refresh_cancel->set(); }

std::expected<std::vector<SpeedRefreshRow>, std::string> list_warehouse_speed_refreshes(
    std::optional<std::uint32_t> limit, app::AppState& state) {
  return db::with_error_text(list_speed_refreshes(*state.db, seller_id, limit.value_or(default_list_limit)),
                             texts::read_refreshes_failed);
}

}  // namespace quillon::wb_public
