/*
 * Carries out the promotion commands on the application state and turns failures of the layers
 * below into error texts. The synchronisation needs its write guard, token and adapter in that
 * order before it starts, and reports its outcome to the log. The two lists pass stored rows
 * through. The recompute reads the stored products, analyses them again with the current settings
 * and writes them back, without calling the marketplace adapter.
 */
#include "app/promotions/promotion_commands.h"

#include <fmt/format.h>

#include "app/events/log_lines.h"
#include "app/promotions/product_analysis.h"
#include "app/promotions/promo_lookups.h"
#include "app/promotions/promotion_store.h"
#include "app/promotions/promotion_texts.h"
#include "app/state/cabinet_write_guard.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/text/plural_ru.h"

namespace quillon::promotions {
namespace {

constexpr std::int64_t seller = 1;

// Success and warnings exclude each other: a single warning replaces the success line with a count
// followed by the warnings. The three noun forms are the Russian plurals, as in 1 акция, 2 акции,
// 5 акций.
void log_outcome(const webview::AppHandle& app, const PromotionsSyncResult& result) {
  if (result.warnings.empty()) {
    app::emit_log_success(app, fmt::format(fmt::runtime(texts::command_success),
                                           text::count_ru(result.promotions_total, {"акция", "акции", "акций"}),
                                      result.products_analyzed));
    return;
  }
  app::emit_log_warning(app, fmt::format(fmt::runtime(texts::command_warnings), result.warnings.size()));
  for (const std::string& warning : result.warnings) {
    app::emit_log_warning(app, fmt::format(fmt::runtime(texts::command_warning_line), warning));
  }
}

// Carries a stored row back into the input form of the analysis. Absent prices and discounts
// become 0, since the input has no way to say "unknown".
PromoSkuInput stored_sku(const WbPromotionProductRow& row) {
  return PromoSkuInput{.currency_code = row.currency_code,
                       .nm_id = row.nm_id,
                       .current_price = row.current_price.value_or(0.0),
                       .plan_price = row.plan_price.value_or(0.0),
                       .current_discount_pct = row.current_discount_pct.value_or(0),
                       .plan_discount_pct = row.plan_discount_pct.value_or(0),
                       .in_action = row.in_action};
}

}  // namespace

std::expected<PromotionsSyncResult, std::string> sync_wb_promotions(app::AppState& state,
                                                                    const webview::AppHandle& app) {
  // Held in a named local so that it lasts until the function returns, covering the whole run and
  // the closing log lines.
  const auto writing = app::CabinetWriteGuard::begin(state);
  if (!writing) return std::unexpected(writing.error());
  // Written before the token is looked up, so a run that stops for lack of one still shows its
  // start in the log.
  app::emit_log_info(app, texts::command_start);
  auto token = app::require_wb_token();
  if (!token) return std::unexpected(std::move(token.error()));
  auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected(std::move(adapter.error()));
  auto result = sync_promotions_calendar(app, *state.db, state.vault_root, *adapter, *token, seller);
  if (!result) return std::unexpected(std::move(result.error()));
  log_outcome(app, *result);
  // A run with warnings is still a success for the caller, who finds them in the result.
  return result;
}

std::expected<std::vector<WbPromotionRow>, std::string> list_wb_promotions(app::AppState& state) {
  auto rows = list_promotions(*state.db, seller);
  if (!rows) return std::unexpected("list_wb_promotions failed: " + rows.error().message);
  return std::move(*rows);
}

std::expected<std::vector<WbPromotionProductRow>, std::string> list_wb_promotion_products(std::int64_t promo_id,
                                                                                         app::AppState& state) {
  auto rows = list_promotion_products(*state.db, promo_id, seller);
  if (!rows) return std::unexpected("list_wb_promotion_products failed: " + rows.error().message);
  return std::move(*rows);
}

std::expected<std::int64_t, std::string> recompute_wb_promotion_analysis(std::int64_t promo_id,
                                                                         app::AppState& state) {
  db::Database& database = *state.db;
  // The answer has two layers: the outer one fails when the read does, the inner one is empty when
  // the promotion does not exist. Each gets its own message below.
  auto type = get_promotion_type(database, promo_id, seller);
  if (!type) return std::unexpected("get promotion: " + type.error().message);
  if (!*type) return std::unexpected(fmt::format("promotion {} not found", promo_id));
  if (**type != "regular") {
    return std::unexpected(
        fmt::format("promotion {} is type='{}' — recompute supported only for regular", promo_id, **type));
  }
  auto stored = list_promotion_products(database, promo_id, seller);
  if (!stored) return std::unexpected("list products: " + stored.error().message);
  // With no products there is nothing to rewrite, so the settings are not read either.
  if (stored->empty()) return 0;
  // Loaded once and passed along, so all the products are judged by the same costs and tax rates.
  const PromoCostInputs settings = load_promo_cost_settings(database);
  std::vector<PromoSkuListing> listings;
  listings.reserve(stored->size());
  // The raw answer's key travels with its product, as the analysis takes it from the listing.
  for (const WbPromotionProductRow& row : *stored) listings.push_back({stored_sku(row), row.raw_ref_sha});
  const std::vector<WbPromotionProductRow> rows =
      analyse_promotion_products(database, settings, promo_id, listings, seller);
  // The write comes only after the whole analysis, and the count is returned only if it succeeded.
  if (auto written = upsert_promotion_product(database, rows); !written) {
    return std::unexpected("upsert products: " + written.error().message);
  }
  return static_cast<std::int64_t>(rows.size());
}

}  // namespace quillon::promotions
