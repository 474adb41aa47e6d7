#pragma once
// The promotion commands, seller 1 throughout: the synchronisation (on its own task), the two lists
// for the interface and the recompute of one stored regular promotion without the marketplace.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "app/promotions/promotion_rows.h"
#include "app/promotions/promotion_sync.h"
#include "app/state/app_state.h"
#include "platform/webview/app_handle.h"

namespace quillon::promotions {

// Token from the profile's first seller ("wildberries", whatever its active flag), a fresh client,
// the run, then the closing log lines (success, or the warnings one per line). Refused while the
// cabinet wipe works (app/state/cabinet_write_guard.h).
std::expected<PromotionsSyncResult, std::string> sync_wb_promotions(app::AppState& state,
                                                                    const webview::AppHandle& app);

std::expected<std::vector<WbPromotionRow>, std::string> list_wb_promotions(app::AppState& state);
std::expected<std::vector<WbPromotionProductRow>, std::string> list_wb_promotion_products(std::int64_t promo_id,
                                                                                         app::AppState& state);

// The number of product rows rewritten; prices and discounts stay as stored.
std::expected<std::int64_t, std::string> recompute_wb_promotion_analysis(std::int64_t promo_id,
                                                                         app::AppState& state);

}  // namespace quillon::promotions
