#pragma once
// What the profitability analysis reads from the vault for a product: the cost settings (once
// per run), the cost price valid today, the commission of the last days' sales, the ABC class and
// the orders of the last 30 days. None of them fails: a storage error gives the fallback. None
// filters by seller. Each takes the Database lock for its own reads.
//
// Each lookup also comes for a list of products, answered in its order: one lock and one compiled
// statement for the whole list. A promotion's products are read kind by kind, not product by
// product, because the rows of neighbouring products share pages: read kind by kind they stay in
// SQLite's page cache, read interleaved they push each other out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/db/database.h"
#include "app/promotions/profitability.h"

namespace quillon::promotions {

// The settings from `global_constants`, with `cost_price` none and `commission_pct` 0.
PromoCostInputs load_promo_cost_settings(db::Database& database);

// The last cost dated today or earlier (an undated one counts as today), else the earliest one.
std::optional<double> cost_price_at_date(db::Database& database, std::int64_t nm_id);
std::vector<std::optional<double>> cost_prices_at_date(db::Database& database, std::span<const std::int64_t> nm_ids);

// (retail − paid out) / retail of the sales of the last `days` days, in percent; without sales the
// constant `default_commission_pct`, else 22.
double commission_pct_for_sku(db::Database& database, std::int64_t nm_id, int days);
std::vector<double> commission_pcts_for_skus(db::Database& database, std::span<const std::int64_t> nm_ids, int days);

// The latest "abc_class" attribute, trimmed and upper-cased, when it is exactly A, B or C.
AbcClass abc_class_of_sku(db::Database& database, std::int64_t nm_id);
std::vector<AbcClass> abc_classes_of_skus(db::Database& database, std::span<const std::int64_t> nm_ids);

std::int64_t orders_since_for_sku(db::Database& database, std::int64_t nm_id);
std::vector<std::int64_t> orders_since_for_skus(db::Database& database, std::span<const std::int64_t> nm_ids);

}  // namespace quillon::promotions
