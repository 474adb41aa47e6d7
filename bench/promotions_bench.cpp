// The promotions analysis at a large vault: one year of orders and finance rows for 1 000 products,
// ending today by the clock the lookups read (so that their 30-day windows hold sales), and a cost
// price each; 50 regular promotions of all 1 000 products analysed through the four lookups (each
// kind for a promotion's products at once, as the synchronisation does) and stored with one upsert
// per promotion, then the recompute of one of them. Beside it, the baseline: the same four lookup
// queries, prepared once, over the same products. A lookup that scans a table per product instead of
// using the `nm_id` indexes shows as a ratio far above its usual value; `with_sales` counts the
// products of one promotion whose commission and orders came from sales in the window.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/promotions/product_analysis.h"
#include "app/promotions/promo_lookups.h"
#include "app/promotions/promotion_commands.h"
#include "app/promotions/promotion_store.h"
#include "bench/support/generated_vault.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"
#include "core/time/rfc3339.h"

namespace quillon::promotions {
namespace {

constexpr int product_count = 1000;
constexpr int promotion_count = 50;
constexpr std::int64_t first_nm_id = 100'000;

// The day `days` before now, by the clock the lookups read.
std::string utc_day_before(int days) {
  return time::format_pattern(time::active_clock().now().utc - std::chrono::days(days), "%Y-%m-%d");
}

// A year of days × products up to `last_day`: one order and one sale per product and day.
std::string year_of_sales(const std::string& last_day) {
  return fmt::format(
      "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 364), "
      "p(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM p WHERE n < {0} - 1) "
      "INSERT INTO orders (date, nm_id) SELECT date(julianday('{2}') - d.n), {1} + p.n FROM d, p;"
      "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < 364), "
      "p(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM p WHERE n < {0} - 1) "
      "INSERT INTO financial_reports (rrd_id, rr_dt, nm_id, doc_type_name, report_type, retail_price_withdisc_rub, "
      "ppvz_for_pay) SELECT d.n * {0} + p.n + 1, date(julianday('{2}') - d.n), {1} + p.n, 'Продажа', 1, "
      "1000, 800 FROM d, p;"
      "WITH RECURSIVE p(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM p WHERE n < {0} - 1) "
      "INSERT INTO product_attributes (nm_id, attribute_key, value, date) SELECT {1} + p.n, 'cost_price', 500, '' "
      "FROM p;",
      product_count, first_nm_id, last_day);
}

// The four lookups' queries, prepared once, stepped for every product; those with a window start
// on `since`, as the lookups do.
std::uint64_t bare_lookups(sqlite::Connection& connection, const std::string& since) {
  struct Lookup {
    const char* sql;
    bool windowed;
  };
  const Lookup lookups[] = {
      {"SELECT date, value FROM product_attributes WHERE nm_id = ?1 AND attribute_key = 'cost_price' ORDER BY date",
       false},
      {"SELECT COALESCE(SUM(retail_price_withdisc_rub - ppvz_for_pay), 0.0), COALESCE(SUM(retail_price_withdisc_rub), "
       "0.0) FROM financial_reports WHERE nm_id = ?1 AND substr(rr_dt, 1, 10) >= ?2 AND doc_type_name LIKE "
       "'Продажа%' AND report_type = 1",
       true},
      {"SELECT value FROM product_attributes WHERE nm_id = ?1 AND attribute_key = 'abc_class' ORDER BY date DESC "
       "LIMIT 1",
       false},
      {"SELECT COUNT(*) FROM orders WHERE nm_id = ?1 AND substr(date, 1, 10) >= ?2", true}};
  std::uint64_t steps = 0;
  for (const auto& [sql, windowed] : lookups) {
    auto statement = connection.prepare(sql);
    if (!statement) return 0;
    for (int p = 0; p < product_count; ++p) {
      const std::int64_t nm_id = first_nm_id + p;
      if (!(windowed ? statement->bind({nm_id, since}) : statement->bind({nm_id}))) return 0;
      while (statement->step().value_or(false)) ++steps;
    }
  }
  return steps;
}

// The analysed products whose commission (20 % from the generated sales, not the fallback) and
// order count came from sales in the window.
std::int64_t with_sales(const std::vector<WbPromotionProductRow>& rows) {
  return std::ranges::count_if(rows, [](const WbPromotionProductRow& row) {
    return row.orders_30d > 0 && row.current_commission_pct && std::abs(*row.current_commission_pct - 20.0) < 1e-9;
  });
}

void BM_AnalyseAndStorePromotions(benchmark::State& state) {
  bench::GeneratedVault vault{"promotions-bench", year_of_sales(utc_day_before(0)), bench::Schema::current_vault};
  if (!vault.database()) {
    state.SkipWithError("vault set-up failed");
    return;
  }
  db::Database& database = *vault.database();
  market::WBPromotion promotion{.name = "bench", .type = "regular"};
  const time::UtcInstant now = time::active_clock().now().utc;
  promotion.startDateTime = time::format_rfc3339_utc_z(now + std::chrono::days(10));
  promotion.endDateTime = time::format_rfc3339_utc_z(now + std::chrono::days(20));
  const std::string since = utc_day_before(30);
  for (auto _ : state) {
    std::vector<WbPromotionProductRow> rows;
    const double analysed = bench::milliseconds_of([&] {
      std::vector<WbPromotionRow> promotions;
      for (int i = 0; i < promotion_count; ++i) {
        promotion.id = i + 1;
        promotions.push_back(build_promotion_row(promotion, std::nullopt, std::nullopt, 1));
      }
      (void)upsert_promotion(database, promotions);
      const PromoCostInputs settings = load_promo_cost_settings(database);
      std::vector<PromoSkuListing> listings;
      for (int p = 0; p < product_count; ++p) {
        listings.push_back({.sku = {.currency_code = "RUB", .nm_id = first_nm_id + p, .current_price = 1500,
                                    .plan_price = 1200, .current_discount_pct = 10, .plan_discount_pct = 30},
                            .raw_ref_sha = "sha"});
      }
      for (int i = 0; i < promotion_count; ++i) {
        rows = analyse_promotion_products(database, settings, i + 1, listings, 1);
        (void)upsert_promotion_product(database, rows);
      }
    });
    auto app_state = std::make_shared<app::AppState>();
    app_state->db = vault.shared_database();
    const double recomputed = bench::milliseconds_of([&] { (void)recompute_wb_promotion_analysis(1, *app_state); });
    std::uint64_t steps = 0;
    const double bare = bench::milliseconds_of([&] {
      for (int i = 0; i < promotion_count; ++i) {
        (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<int, sqlite::Error> {
          steps += bare_lookups(connection, since);
          return 0;
        });
      }
    });
    benchmark::DoNotOptimize(steps);
    const double analyses = double(promotion_count) * product_count;
    state.counters["products_per_s"] = analyses / (analysed / 1000.0);
    state.counters["recompute_ms"] = recomputed;
    state.counters["bare_lookups_ms"] = bare;
    state.counters["ratio_to_bare"] = analysed / bare;
    state.counters["with_sales"] = static_cast<double>(with_sales(rows));
    fmt::print("analysed {:.0f} products in {:.0f} ms ({:.0f}/s), bare lookups {:.0f} ms, ratio {:.2f}; "
               "{} of {} products with sales since {}; recompute of 1 000 products {:.0f} ms\n",
               analyses, analysed, analyses / (analysed / 1000.0), bare, analysed / bare, with_sales(rows),
               product_count, since, recomputed);
  }
}
BENCHMARK(BM_AnalyseAndStorePromotions)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::promotions

BENCHMARK_MAIN();
