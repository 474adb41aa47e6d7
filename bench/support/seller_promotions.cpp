/*
 * Builds the promotions one at a time: dates counted back from the last day, a random part of the
 * catalogue as listings, the application's analysis of those listings, and then the promotion and
 * its analysed products stored together. The cost settings are loaded once and shared by all
 * promotions. Each promotion commits on its own, so a failure ends the run but leaves the earlier
 * ones stored. Without days or with a count of zero nothing is written.
 */
#include "bench/support/seller_promotions.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <fmt/format.h>

#include "app/promotions/product_analysis.h"
#include "app/promotions/promo_lookups.h"
#include "app/promotions/promotion_rows.h"
#include "bench/support/table_insert.h"
#include "core/sqlite/transaction.h"
#include "core/time/calendar_day.h"

namespace quillon::bench {
namespace {

constexpr std::array<std::string_view, 6> names = {"Распродажа недели", "Выгодные выходные", "Мега-скидки",
                                                    "Сезонная распродажа", "Товары дня", "Большая распродажа"};

std::string midnight(time::CalendarDay day) { return time::format_day(day) + "T00:00:00Z"; }

// write_promotions() reports errors as text, so an SQLite error is reduced to its message.
std::expected<void, std::string> written(const std::expected<void, sqlite::Error>& done) {
  if (!done) return std::unexpected(done.error().message);
  return {};
}

}  // namespace

std::expected<void, std::string> write_promotions(db::Database& database, const SellerCatalog& catalog,
                                                  const std::vector<std::string>& days, std::size_t promotions,
                                                  std::mt19937_64& random) {
  if (days.empty() || promotions == 0) return {};
  const time::CalendarDay last = time::parse_day(days.back()).value_or(time::CalendarDay{});
  const std::string synced = days.back() + "T06:50:00Z";
  const promotions::PromoCostInputs settings = promotions::load_promo_cost_settings(database);
  for (std::size_t p = 0; p < promotions; ++p) {
    // Evenly over the span, the last two ending after its last day.
    const auto starts = last - std::chrono::days{static_cast<int>((promotions - 1 - p) * days.size() / promotions)};
    // Multiplying before dividing keeps the starts even: for 24 promotions over 365 days the first
    // starts 23 × 365 / 24 = 349 days before the last day, and the last one starts on it. Each
    // ends 3 to 14 days after its start.
    const auto ends = starts + std::chrono::days{3 + static_cast<int>(random() % 12)};
    promotions::WbPromotionRow promotion;
    promotion.promo_id = 1'100 + static_cast<std::int64_t>(p);
    promotion.name = fmt::format("{} {}", names[p % names.size()], p + 1);
    promotion.description = "Скидки на товары участников акции";
    promotion.advantages_json = R"(["Плашка на карточке","Продвижение в поиске"])";
    promotion.promo_type = p % 3 == 0 ? "auto" : "regular";
    promotion.start_date = midnight(starts);
    promotion.end_date = midnight(ends);
    std::vector<promotions::PromoSkuListing> listings;
    for (const SellerProduct& product : catalog.products) {
      if (random() % 100 >= 45) continue;
      const std::int64_t deeper = 5 + static_cast<std::int64_t>(random() % 21);
      // The plan discount is 5 to 25 points deeper than the current one. Rounding before the
      // division leaves two decimals: a price of 999 with 30% off and 10 more gives 999 × 60 =
      // 59,940, so 599.40.
      const double plan = std::round(product.price * static_cast<double>(100 - product.discount_percent - deeper)) / 100.0;
      listings.push_back({.sku = {.currency_code = "RUB",
                                  .nm_id = product.nm_id,
                                  .current_price = product.price_with_discount(),
                                  .plan_price = plan,
                                  .current_discount_pct = product.discount_percent,
                                  .plan_discount_pct = product.discount_percent + deeper,
                                  .in_action = random() % 3 == 0},
                          .raw_ref_sha = std::nullopt});
    }
    const auto in_action = std::ranges::count_if(listings, [](const auto& listing) { return listing.sku.in_action; });
    promotion.in_promo_action_total = in_action;
    promotion.not_in_promo_action_total = static_cast<std::int64_t>(listings.size()) - in_action;
    // A whole percentage, rounded down: 101 of 300 gives 33. An empty listing gives 0 instead of a
    // division by zero.
    promotion.participation_percentage = listings.empty() ? 0 : in_action * 100 / static_cast<std::int64_t>(listings.size());
    promotion.synced_at = synced;
    // Called outside `with_connection` below, because the analysis is given the database and takes
    // the lock for its own reads.
    const auto rows = promotions::analyse_promotion_products(database, settings, promotion.promo_id, listings, 1);
    auto stored = database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      auto transaction = sqlite::Transaction::begin_deferred(connection);
      if (!transaction) return std::unexpected(transaction.error());
      TableInsert promotion_insert(connection, "wb_promotions", promotions::WbPromotionRow::json_table());
      promotion_insert.add_record(promotion);
      // The commit is reached only when both inserts have finished, so a promotion isn't stored
      // without its products.
      if (auto done = promotion_insert.finish(); !done) return done;
      TableInsert products(connection, "wb_promotion_products", promotions::WbPromotionProductRow::json_table());
      for (const promotions::WbPromotionProductRow& row : rows) products.add_record(row);
      if (auto done = products.finish(); !done) return done;
      return transaction->commit();
    });
    if (auto done = written(stored); !done) return done;
  }
  return {};
}

}  // namespace quillon::bench
