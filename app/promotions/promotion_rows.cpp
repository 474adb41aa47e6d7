/*
 * Describes both promotion records to the JSON layer, pairing each member with its key. The tables
 * are data only: the generic record code walks them in the order given here to convert a record.
 * Each is built on first use and then shared by all callers.
 */
#include "app/promotions/promotion_rows.h"

#include "core/json/record.h"

namespace quillon::promotions {

using namespace json::fields;

// Adding a member to the struct is not enough: without an entry here it takes no part in the
// conversions, and nothing in this table makes the compiler notice.
const json::RecordTable& WbPromotionRow::json_table() {
  // Entries marked `optional` are exactly the members declared std::optional; the others must have
  // a value. The order is part of the contract, because the select lists name their columns in the
  // same order.
  static const json::RecordTable table{"WbPromotionRow", {
      field<&WbPromotionRow::promo_id>("promo_id"),
      field<&WbPromotionRow::name>("name"),
      field<&WbPromotionRow::description>("description", optional),
      field<&WbPromotionRow::advantages_json>("advantages_json", optional),
      field<&WbPromotionRow::promo_type>("promo_type"),
      field<&WbPromotionRow::start_date>("start_date"),
      field<&WbPromotionRow::end_date>("end_date"),
      field<&WbPromotionRow::in_promo_action_total>("in_promo_action_total", optional),
      field<&WbPromotionRow::in_promo_action_leftovers>("in_promo_action_leftovers", optional),
      field<&WbPromotionRow::not_in_promo_action_total>("not_in_promo_action_total", optional),
      field<&WbPromotionRow::not_in_promo_action_leftovers>("not_in_promo_action_leftovers", optional),
      field<&WbPromotionRow::participation_percentage>("participation_percentage", optional),
      field<&WbPromotionRow::exception_products_count>("exception_products_count", optional),
      field<&WbPromotionRow::ranging_json>("ranging_json", optional),
      field<&WbPromotionRow::raw_ref_sha>("raw_ref_sha", optional),
      field<&WbPromotionRow::synced_at>("synced_at"),
      field<&WbPromotionRow::seller_id>("seller_id"),
  }};
  // Returning a reference is sound because the table is a function-local static: it is initialised
  // once, even with several threads calling, and lives until the program ends.
  return table;
}

const json::RecordTable& WbPromotionProductRow::json_table() {
  // Neighbours often share a type, so a wrong order would compile. If current_price and plan_price
  // changed places here but not in the select list, each would receive the other's value without
  // any type error. A new column therefore has to take the same position in both.
  static const json::RecordTable table{"WbPromotionProductRow", {
      field<&WbPromotionProductRow::promo_id>("promo_id"),
      field<&WbPromotionProductRow::nm_id>("nm_id"),
      field<&WbPromotionProductRow::in_action>("in_action"),
      field<&WbPromotionProductRow::current_price>("current_price", optional),
      field<&WbPromotionProductRow::plan_price>("plan_price", optional),
      field<&WbPromotionProductRow::current_discount_pct>("current_discount_pct", optional),
      field<&WbPromotionProductRow::plan_discount_pct>("plan_discount_pct", optional),
      field<&WbPromotionProductRow::currency_code>("currency_code", optional),
      field<&WbPromotionProductRow::cost_price>("cost_price", optional),
      field<&WbPromotionProductRow::cost_price_source>("cost_price_source"),
      field<&WbPromotionProductRow::current_commission_pct>("current_commission_pct", optional),
      field<&WbPromotionProductRow::current_profit_per_unit>("current_profit_per_unit", optional),
      field<&WbPromotionProductRow::promo_profit_per_unit>("promo_profit_per_unit", optional),
      field<&WbPromotionProductRow::profit_delta_per_unit>("profit_delta_per_unit", optional),
      field<&WbPromotionProductRow::margin_pct_current>("margin_pct_current", optional),
      field<&WbPromotionProductRow::margin_pct_promo>("margin_pct_promo", optional),
      field<&WbPromotionProductRow::abc_class>("abc_class", optional),
      field<&WbPromotionProductRow::orders_30d>("orders_30d", optional),
      field<&WbPromotionProductRow::verdict>("verdict"),
      field<&WbPromotionProductRow::recommendation>("recommendation", optional),
      field<&WbPromotionProductRow::computed_at>("computed_at"),
      field<&WbPromotionProductRow::raw_ref_sha>("raw_ref_sha", optional),
      field<&WbPromotionProductRow::seller_id>("seller_id"),
  }};
  return table;
}

}  // namespace quillon::promotions
