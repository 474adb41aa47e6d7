#pragma once
// The command `sync_office_stocks`: the stock-by-office run of the logistics feature, framed by its
// own cancel flag and active mark in AppState. It neither tests nor sets `is_syncing` and never
// touches `sync_cancel`, so it runs beside a synchronisation and a cancel meant for one stays
// with it. A start clears the office run's flag; `cancel_sync` sets it while the mark stands.
//
// Only one office run goes on at a time: a second start while one runs is refused with "Синхронизация
// уже выполняется." and changes nothing; so is a start while the cabinet wipe works
// (app/state/cabinet_write_guard.h). The mark is cleared when the run ends, also by an exception.

#include <expected>
#include <string>

#include "app/logistics/office_stock_sync.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

// The run's report (also after a cancel), or its error text unchanged; without a database
// "Ошибка чтения known_skus: база данных не открыта".
std::expected<logistics::OfficeStockSyncReport, std::string> sync_office_stocks(app::AppState& state,
                                                                                const webview::AppHandle& app);

}  // namespace quillon::sync
