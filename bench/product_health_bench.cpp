// The product health command over a busy month: 200,000 reviews of 5,000 products (a quarter with
// a complaint in the drawbacks, tags, photos and size verdicts on each) and 50,000 main-report
// lines of 4,000 of them, their sales kept per day as the application's start leaves them. The
// command runs end to end, its reads included, against the bare SQLite run of the same statements
// in the same run, every column of every row read (`command_over_bare` is their time ratio).

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/db/report_sales_days.h"
#include "app/reputation/product_health_command.h"
#include "app/state/app_state.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_vault.h"
#include "bench/support/timing.h"

namespace quillon::reputation {
namespace {

// Each review gets product 1 + i % 5000, so a product has 200,000 / 5000 = 40 reviews. The report
// lines cover products 1 to 4000, which leaves products 4001 to 5000 with reviews and no report
// line.
constexpr int review_count = 200'000;
constexpr int report_lines = 50'000;
constexpr int reviewed_products = 5000;
constexpr int selling_products = 4000;
// Both bounds are inclusive and compared as text, which works because the fill writes created_date
// in the same fixed-width form. Every generated review falls inside them: its day is 1 + i % 31
// and its time is at most 23:59:00.
constexpr std::string_view date_from = "2024-05-01T00:00:00Z";
constexpr std::string_view date_to = "2024-05-31T23:59:59Z";

// Formatted with {0} reviews, {1} report lines, {2} reviewed products and {3} selling products;
// literal JSON braces are doubled for fmt. Review i = 5003 belongs to product 4, has rating 1 +
// 35021 % 5 = 2, NULL cons (5003 % 4 = 3) and the date 2024-05-13T11:23:00Z. Since 5000 is a
// multiple of 4 and 5, all reviews of one product share their rating and cons, and since 4000 is a
// multiple of 10, a product's report lines are either all sales or all returns.
constexpr std::string_view health_fill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {0} - 1)
INSERT INTO wb_reviews (id, nm_id, rating, text, cons, created_date, answer_state, photo_links_json, matching_size,
                        order_status, was_viewed, bables_json, product_name, subject_name, seller_id, synced_at)
SELECT 'fb' || i, 1 + i % {2}, 1 + (i * 7) % 5, 'Отзыв ' || i || ': в целом неплохо, посадка обычная',
       CASE i % 4 WHEN 0 THEN 'Шов разошёлся после первой стирки' WHEN 1 THEN 'нет' WHEN 2 THEN 'Маломерит'
       ELSE NULL END,
       printf('2024-05-%02dT%02d:%02d:00Z', 1 + i % 31, i % 24, i % 60), CASE WHEN i % 3 = 0 THEN NULL ELSE 'wbRu' END,
       '[{{"fullSize":"https://feedback.example/' || i || '/fs.jpg","miniSize":"https://feedback.example/' || i ||
       '/ms.jpg"}}]',
       CASE i % 3 WHEN 0 THEN 'ok' WHEN 1 THEN 'smaller' ELSE '' END, CASE WHEN i % 50 = 0 THEN 'returned' END, 1,
       '["цена","качество"]', 'Товар ' || (1 + i % {2}), 'Футболки', 1, '2024-06-01T00:00:00+00:00'
FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {1} - 1)
INSERT INTO financial_reports (rrd_id, seller_id, report_type, nm_id, rr_dt, doc_type_name, quantity, ppvz_for_pay)
SELECT i + 1, 1, 1, 1 + i % {3}, printf('2024-05-%02d', 1 + i % 31),
       CASE WHEN i % 10 = 0 THEN 'Возврат' ELSE 'Продажа' END, 1 + i % 3, 100 + i % 900
FROM n;
)sql";

// The statements of the command's reads, as the store runs them.
constexpr std::string_view period = "seller_id = ?1 AND created_date >= ?2 AND created_date <= ?3";
// The order matters: BM_GetProductHealth binds the start of the recent window to the statement at
// index 2 and the full period's start to the others. Each statement takes the same three
// parameters, ?1 seller, ?2 start and ?3 end, so an added statement must keep that numbering, and
// one inserted before index 2 shifts the special case.
const std::vector<std::string> bare_statements = {
    fmt::format("SELECT nm_id, MAX(product_name), AVG(CAST(rating AS REAL)) AS avg_rating, COUNT(*) AS cnt_total, "
                "SUM(CASE WHEN answer_state IS NULL OR answer_state = 'none' THEN 1 ELSE 0 END) FROM wb_reviews "
                "WHERE {} GROUP BY nm_id ORDER BY cnt_total DESC, avg_rating ASC",
                period),
    "SELECT nm_id, revenue, qty_sold, qty_returned FROM report_sales_days WHERE day >= substr(?2, 1, 10) "
    "AND day <= substr(?3, 1, 10) AND seller_id = ?1",
    fmt::format("SELECT nm_id, AVG(CAST(rating AS REAL)), COUNT(*) FROM wb_reviews WHERE {} GROUP BY nm_id", period),
    fmt::format("SELECT nm_id, product_name, subject_name FROM wb_reviews WHERE {} AND (product_name <> '' OR "
                "subject_name <> '')",
                period),
    fmt::format("SELECT rating, nm_id, product_name, subject_name, order_status, matching_size, bables_json, text, "
                "cons, photo_links_json FROM wb_reviews WHERE {} AND ((rating <> 0 AND rating < 4) OR (order_status "
                "IS NOT NULL AND order_status NOT IN ('', 'buyout', 'notSpecified')) OR (cons IS NOT NULL AND "
                "cons <> ''))",
                period),
};

struct HealthVault {
  bench::GeneratedVault vault{
      "product-health-bench",
      fmt::format(health_fill, review_count, report_lines, reviewed_products, selling_products),
      bench::Schema::current_vault};
  std::shared_ptr<app::AppState> state = std::make_shared<app::AppState>();

  // The fill writes financial_reports, while the sales statement reads report_sales_days, so the
  // owed days are settled here, before either side is timed.
  HealthVault() {
    state->db = vault.shared_database();
    // As the application's start leaves them.
    if (state->db) (void)db::settle_owed_report_days(*state->db);
  }
};

// Built on the first call and then kept for the life of the process, so both sides read the same
// database.
HealthVault& health_vault() {
  static HealthVault vault;
  return vault;
}

void BM_GetProductHealth(benchmark::State& state) {
  HealthVault& vault = health_vault();
  if (!vault.vault.error().empty()) return state.SkipWithError(vault.vault.error().c_str());
  const std::string from{date_from};
  // Computed once outside the timed loop and used by the baseline alone; the command gets just the
  // full period.
  const std::string recent_from = recent_window_start(from, std::string{date_to});
  std::size_t products = 0;
  const bench::LoopTimes times = bench::time_loop_against(
      state,
      [&] {
        auto report = get_product_health(from, std::string{date_to}, *vault.state);
        if (!report) return state.SkipWithError(report.error().c_str());
        // Products with and without sales come back in separate lists, so the counter needs their
        // sum.
        products = report->products.size() + report->no_sales.size();
        benchmark::DoNotOptimize(report);
      },
      [&] {
        for (std::size_t i = 0; i < bare_statements.size(); ++i) {
          // Seller 1 is the one the fill writes. Index 2, the per-product rating average, starts
          // at the recent window instead of the whole period.
          const std::vector<bench::BareParam> params{std::int64_t{1}, i == 2 ? recent_from : from, std::string{date_to}};
          benchmark::DoNotOptimize(bench::bare_read(vault.vault.bare(), bare_statements[i], params));
        }
      });
  state.counters["products"] = static_cast<double>(products);
  state.counters["command_ms"] = times.seconds * 1e3;
  state.counters["bare_ms"] = times.baseline_seconds * 1e3;
  state.counters["command_over_bare"] = times.ratio();
}
BENCHMARK(BM_GetProductHealth)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::reputation

BENCHMARK_MAIN();
