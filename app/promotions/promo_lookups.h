#pragma once
// What the profitability analysis reads from the vault for one product: the cost settings (once
// per run), the cost price valid today, the commission of the last days' sales, the ABC class and
// the orders of the last 30 days. None of them fails: a storage error gives the fallback. None
// filters by seller. Each takes the Database lock for its own reads.

#include <cstdint>
#include <optional>

#include "app/db/database.h"
#include "app/promotions/profitability.h"

namespace quillon::promotions {

// The settings from `global_constants`, with `cost_price` none and `commission_pct` 0.
PromoCostInputs load_promo_cost_settings(db::Database& database);

// The last cost dated today or earlier (an undated one counts as today), else the earliest one.
std::optional<double> cost_price_at_date(db::Database& database, std::int64_t nm_id);

// (retail − paid out) / retail of the sales of the last `days` days, in percent; without sales the
// constant `default_commission_pct`, else 22.
double commission_pct_for_sku(db::Database& database, std::int64_t nm_id, int days);

// The latest "abc_class" attribute, trimmed and upper-cased, when it is exactly A, B or C.
AbcClass abc_class_of_sku(db::Database& database, std::int64_t nm_id);

std::int64_t orders_since_for_sku(db::Database& database, std::int64_t nm_id);

}  // namespace quillon::promotions
