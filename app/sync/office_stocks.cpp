#include "app/sync/office_stocks.h"

#include <atomic>
#include <memory>

#include "app/state/cabinet_write_guard.h"
#include "app/sync/run_guard.h"

namespace quillon::sync {
namespace {

// Lowers the active mark when the run's frame is left, whichever way.
class ActiveMark {
 public:
  explicit ActiveMark(std::shared_ptr<std::atomic<bool>> mark) : mark_(std::move(mark)) {}
  ActiveMark(const ActiveMark&) = delete;
  ActiveMark& operator=(const ActiveMark&) = delete;
  ~ActiveMark() { mark_->store(false); }

 private:
  std::shared_ptr<std::atomic<bool>> mark_;
};

}  // namespace

std::expected<logistics::OfficeStockSyncReport, std::string> sync_office_stocks(app::AppState& state,
                                                                                const webview::AppHandle& app) {
  // Only a state built without a vault (the dispatcher's own tests) lacks the database.
  if (!state.db) return std::unexpected(std::string{"Ошибка чтения known_skus: база данных не открыта"});
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  if (state.office_sync_active->exchange(true)) return std::unexpected(std::string{sync_already_running_text});
  const ActiveMark mark(state.office_sync_active);
  // Held for the run, so that a cancel arriving while it runs reaches this run's flag.
  const std::shared_ptr<time::CancelFlag> cancel = state.office_sync_cancel;
  cancel->clear();
  return logistics::run_office_stock_sync(*state.db, state.vault_root, *cancel, app);
}

}  // namespace quillon::sync
