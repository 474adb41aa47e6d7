#pragma once
// The promotion tables: the row of a calendar entry, the two batch upserts, the two lists and the
// type lookup. Each operation takes the Database lock for its own run; an upsert holds it for its
// whole batch, stops at the first failing row and keeps the rows written before it (no
// transaction). A row's NULL `raw_ref_sha` keeps the stored key.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/db/database.h"
#include "app/promotions/promotion_rows.h"
#include "core/sqlite/error.h"
#include "market/records/promotions/calendar.h"

namespace quillon::promotions {

// Name, description, advantages, ranging and counters from the details when given; type and dates
// (UTC) from the list entry, a date it lacks from the details, else empty; `synced_at` now. The
// caller keeps only entries with their id.
WbPromotionRow build_promotion_row(const market::WBPromotion& promotion,
                                   const std::optional<market::WBPromotionDetails>& details,
                                   std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

// Rows written; an empty list answers 0 without taking the lock.
std::expected<std::size_t, sqlite::Error> upsert_promotion(db::Database& database,
                                                           const std::vector<WbPromotionRow>& rows);
std::expected<std::size_t, sqlite::Error> upsert_promotion_product(db::Database& database,
                                                                   const std::vector<WbPromotionProductRow>& rows);

// Latest start first.
std::expected<std::vector<WbPromotionRow>, sqlite::Error> list_promotions(db::Database& database,
                                                                          std::int64_t seller_id);
// Worst first: loss, breakeven, profitable, undefined, any other verdict; then by delta, NULL as 0.
std::expected<std::vector<WbPromotionProductRow>, sqlite::Error> list_promotion_products(db::Database& database,
                                                                                         std::int64_t promo_id,
                                                                                         std::int64_t seller_id);
// None when the promotion is not stored.
std::expected<std::optional<std::string>, sqlite::Error> get_promotion_type(db::Database& database,
                                                                            std::int64_t promo_id,
                                                                            std::int64_t seller_id);

}  // namespace quillon::promotions
