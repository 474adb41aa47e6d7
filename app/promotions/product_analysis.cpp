/*
 * Works out for each product of a promotion whether taking part pays off, and builds the rows that
 * record it. analyse_promotion_products looks up cost, commission, ABC class and orders for all
 * products at once, then computes profitability and a recommendation per listing and passes them
 * to build_promotion_product_row. The rows are returned in the order of the listings; nothing is
 * stored here.
 */
#include "app/promotions/product_analysis.h"

#include "app/promotions/promo_lookups.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"

namespace quillon::promotions {

WbPromotionProductRow build_promotion_product_row(std::int64_t promo_id, const PromoSkuInput& sku,
                                                  const PromoProfitability& result, std::string recommendation,
                                                  AbcClass abc, std::int64_t orders_30d,
                                                  std::optional<double> cost_price, double commission_pct,
                                                  std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  // The source of the cost follows the flag of the computed result, not the cost_price argument,
  // so both must come from the same calculation. The clock is read per row, so rows of one
  // analysis can differ in computed_at.
  return WbPromotionProductRow{
      .promo_id = promo_id,
      .nm_id = sku.nm_id,
      .in_action = sku.in_action,
      .current_price = sku.current_price,
      .plan_price = sku.plan_price,
      .current_discount_pct = sku.current_discount_pct,
      .plan_discount_pct = sku.plan_discount_pct,
      .currency_code = sku.currency_code,
      .cost_price = cost_price,
      .cost_price_source = result.cost_undefined ? "undefined" : "attribute",
      .current_commission_pct = commission_pct,
      .current_profit_per_unit = result.current_profit_per_unit,
      .promo_profit_per_unit = result.promo_profit_per_unit,
      .profit_delta_per_unit = result.profit_delta_per_unit,
      .margin_pct_current = result.margin_pct_current,
      .margin_pct_promo = result.margin_pct_promo,
      .abc_class = abc_class_text(abc),
      .orders_30d = orders_30d,
      .verdict = std::string{verdict_text(result.verdict)},
      .recommendation = std::move(recommendation),
      .computed_at = time::format_pattern(time::active_clock().now().utc, time::utc_seconds_form),
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
  };
}

std::vector<WbPromotionProductRow> analyse_promotion_products(db::Database& database, const PromoCostInputs& settings,
                                                              std::int64_t promo_id,
                                                              std::span<const PromoSkuListing> listings,
                                                              std::int64_t seller_id) {
  std::vector<std::int64_t> nm_ids;
  nm_ids.reserve(listings.size());
  // The position in nm_ids ties everything together: entry i of each lookup below belongs to
  // listing i, so nothing may be skipped or reordered here.
  for (const PromoSkuListing& listing : listings) nm_ids.push_back(listing.sku.nm_id);
  const std::vector<std::optional<double>> costs = cost_prices_at_date(database, nm_ids);
  const std::vector<double> commissions = commission_pcts_for_skus(database, nm_ids, 30);
  const std::vector<AbcClass> classes = abc_classes_of_skus(database, nm_ids);
  const std::vector<std::int64_t> orders = orders_since_for_skus(database, nm_ids);
  std::vector<WbPromotionProductRow> rows;
  rows.reserve(listings.size());
  for (std::size_t i = 0; i < listings.size(); ++i) {
    // A fresh copy of the shared settings for each product, so that one product's cost and
    // commission do not carry over to the next.
    PromoCostInputs inputs = settings;
    // The cost may be absent; it is passed on as such instead of being replaced by 0.
    inputs.cost_price = costs[i];
    inputs.commission_pct = commissions[i];
    const PromoSkuInput& sku = listings[i].sku;
    const PromoProfitability result = compute_promo_profitability(sku.current_price, sku.plan_price, inputs);
    std::string text = format_promo_recommendation(result, classes[i]);
    // Passes the same cost and commission that went into the calculation, so the row shows the
    // figures its verdict rests on.
    rows.push_back(build_promotion_product_row(promo_id, sku, result, std::move(text), classes[i], orders[i], costs[i],
                                               commissions[i], listings[i].raw_ref_sha, seller_id));
  }
  return rows;
}

}  // namespace quillon::promotions
