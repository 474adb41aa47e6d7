#pragma once
// The orders geography is asked for the finance report's orders: when the report was lost and the
// geography could still be asked, it is lost with it — a warning line and the set lost over `days`.

#include "app/sync_contract/run_losses.h"
#include "platform/webview/app_handle.h"

namespace quillon::sync {

void lose_geography_without_finance(const webview::AppHandle& app, app::RunLosses& losses, app::DaySpan days);

}  // namespace quillon::sync
