#pragma once
// The analysis of a promotion's products, the same for the synchronisation and the recompute:
// cost price, commission over 30 days, ABC class and orders are read anew (each kind for all the
// products at once, see promo_lookups.h), the profitability and the recommendation computed, and
// the product rows assembled (`computed_at` now). It cannot fail.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "app/promotions/profitability.h"
#include "app/promotions/promotion_rows.h"

namespace quillon::promotions {

struct PromoSkuInput {
  std::optional<std::string> currency_code;
  std::int64_t nm_id = 0;
  double current_price = 0;
  double plan_price = 0;
  std::int64_t current_discount_pct = 0;
  std::int64_t plan_discount_pct = 0;
  bool in_action = false;
};

WbPromotionProductRow build_promotion_product_row(std::int64_t promo_id, const PromoSkuInput& sku,
                                                  const PromoProfitability& result, std::string recommendation,
                                                  AbcClass abc, std::int64_t orders_30d,
                                                  std::optional<double> cost_price, double commission_pct,
                                                  std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

// A product of the promotion and the raw answer that listed it.
struct PromoSkuListing {
  PromoSkuInput sku;
  std::optional<std::string> raw_ref_sha;
};

// One row per listing, in their order; `settings` as load_promo_cost_settings gave them, once per run.
std::vector<WbPromotionProductRow> analyse_promotion_products(db::Database& database, const PromoCostInputs& settings,
                                                              std::int64_t promo_id,
                                                              std::span<const PromoSkuListing> listings,
                                                              std::int64_t seller_id);

}  // namespace quillon::promotions
