#pragma once
// The rows of `wb_promotions` and `wb_promotion_products`. One field table per record drives its JSON
// object (keys as the columns, in column order, absent values null) and its row form; the store's
// select lists name the columns in field order.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::promotions {

struct WbPromotionRow {
  std::int64_t promo_id = 0;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> advantages_json;
  std::string promo_type;
  std::string start_date;  // RFC 3339 as the marketplace wrote it (time::stored_rfc3339_spelling)
  std::string end_date;
  std::optional<std::int64_t> in_promo_action_total;
  std::optional<std::int64_t> in_promo_action_leftovers;
  std::optional<std::int64_t> not_in_promo_action_total;
  std::optional<std::int64_t> not_in_promo_action_leftovers;
  std::optional<std::int64_t> participation_percentage;
  std::optional<std::int64_t> exception_products_count;
  std::optional<std::string> ranging_json;
  std::optional<std::string> raw_ref_sha;  // none keeps the stored key
  std::string synced_at;
  std::int64_t seller_id = 1;

  bool operator==(const WbPromotionRow&) const = default;
  static const json::RecordTable& json_table();
};

struct WbPromotionProductRow {
  std::int64_t promo_id = 0;
  std::int64_t nm_id = 0;
  bool in_action = false;
  std::optional<double> current_price;
  std::optional<double> plan_price;
  std::optional<std::int64_t> current_discount_pct;
  std::optional<std::int64_t> plan_discount_pct;
  std::optional<std::string> currency_code;
  std::optional<double> cost_price;
  std::string cost_price_source;  // "attribute" or "undefined"
  std::optional<double> current_commission_pct;
  std::optional<double> current_profit_per_unit;
  std::optional<double> promo_profit_per_unit;
  std::optional<double> profit_delta_per_unit;
  std::optional<double> margin_pct_current;
  std::optional<double> margin_pct_promo;
  std::optional<std::string> abc_class;
  std::optional<std::int64_t> orders_30d;
  std::string verdict;
  std::optional<std::string> recommendation;
  std::string computed_at;
  std::optional<std::string> raw_ref_sha;  // none keeps the stored key
  std::int64_t seller_id = 1;

  bool operator==(const WbPromotionProductRow&) const = default;
  static const json::RecordTable& json_table();
};

}  // namespace quillon::promotions
