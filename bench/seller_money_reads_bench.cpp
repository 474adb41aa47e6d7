// The reads of the finances, logistics and actions pages on a large seller's whole vault
// (bench/support/seller_vault.h; the one SELLER_VAULT_HOME names, else a small one made here): the
// journal tab's first page and a page half-way down by key with its totals, the logistics
// overspend of 30 and 90 days and its heat map after it, the localization index the page opens
// with, the supply plan, the actions page's campaign ids and the cash forecast. Each prints its milliseconds beside the goal its page sets
// (`goal_ms`) and the bare SQL of the rows it reads, timed in the same run (`x_bare_sql`); the
// overspend also prints the read it replaced, the join of every charge to its order
// (`old_join_ms`). Run under `taskset -c 0,1`.

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "app/analytics/commands/table_reads.h"
#include "app/cash_bridge/forecast.h"
#include "app/ledger/store/transactions.h"
#include "app/logistics/localization_commands.h"
#include "app/logistics/overspend.h"
#include "app/logistics/logistics_memos.h"
#include "app/logistics/supply_plan_page.h"
#include "app/state/app_state.h"
#include "bench/support/bare_journal.h"
#include "bench/support/bare_read.h"
#include "bench/support/seller_vault.h"
#include "bench/support/timing.h"
#include "core/time/calendar_day.h"
#include "core/time/clock.h"

namespace quillon::bench {
namespace {

struct Seller {
  Seller() {
    if (!vault.vault().database()) return;
    state = std::make_shared<app::AppState>();
    state->db = vault.vault().shared_database();
  }
  SellerVault vault{SellerShape::for_size(200, 60)};
  std::shared_ptr<app::AppState> state;
};

Seller& seller() {
  static Seller made;
  return made;
}

std::string days_ago(int days) {
  const time::Now now = time::active_clock().now();
  return time::format_day(time::day_of(now.utc, now.local_offset) - std::chrono::days(days));
}

// Times `measured` in the benchmark's loop and `bare` as often; prints both and the goal.
void against_bare(benchmark::State& state, double goal_ms, auto&& measured, auto&& bare) {
  if (!seller().state) return state.SkipWithError(seller().vault.vault().error().c_str());
  std::string failure;
  const LoopTimes times = time_loop_against(
      state,
      [&] {
        if (auto error = measured(*seller().state)) failure = *error;
      },
      [&] { benchmark::DoNotOptimize(bare(seller().vault.vault().bare())); });
  if (!failure.empty()) return state.SkipWithError(failure.c_str());
  state.counters["ms"] = times.seconds * 1e3;
  state.counters["goal_ms"] = goal_ms;
  state.counters["bare_ms"] = times.baseline_seconds * 1e3;
  state.counters["x_bare_sql"] = times.ratio();
}

// The error text of a failed answer, none for an answer.
template <class Answer>
std::optional<std::string> failure_of(const Answer& answer) {
  if (answer) return std::nullopt;
  if constexpr (requires { answer.error().message; }) {
    return answer.error().message;
  } else {
    return answer.error();
  }
}

const std::string& journal_sql = bare_journal_select;

ledger::JournalKey middle_of_journal(db::Database& database) {
  ledger::DdsTransactionFilter filter;
  filter.limit = 1;
  filter.offset = 50'000;
  auto rows = ledger::list_dds_transactions(database, filter);
  if (!rows || rows->empty()) return {"9999-12-31", 0};
  return {rows->front().date, rows->front().id.value_or(0)};
}

void BM_JournalFirstPageAndTotals(benchmark::State& state) {
  ledger::DdsTransactionFilter page;
  page.limit = 50;
  against_bare(
      state, 300,
      [&](app::AppState& app) -> std::optional<std::string> {
        if (auto totals = ledger::sum_journal(*app.db, {}); !totals) return totals.error().message;
        return failure_of(ledger::list_journal_page_json(*app.db, page, std::nullopt, std::nullopt));
      },
      [](sqlite3* bare) {
        return bare_read(bare, "SELECT t.amount, t.direction FROM dds_transactions t") +
               bare_read(bare, journal_sql + " ORDER BY t.date DESC, t.id DESC LIMIT 50");
      });
}
BENCHMARK(BM_JournalFirstPageAndTotals)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JournalPageHalfWayDownByKey(benchmark::State& state) {
  if (!seller().state) return state.SkipWithError(seller().vault.vault().error().c_str());
  const ledger::JournalKey key = middle_of_journal(*seller().state->db);
  ledger::DdsTransactionFilter page;
  page.limit = 50;
  against_bare(
      state, 300,
      [&](app::AppState& app) { return failure_of(ledger::list_journal_page_json(*app.db, page, key, std::nullopt)); },
      [&](sqlite3* bare) {
        return bare_read(bare, journal_sql + " AND (t.date, t.id) < (?1, ?2) ORDER BY t.date DESC, t.id DESC LIMIT 50",
                         {key.date, key.id});
      });
}
BENCHMARK(BM_JournalPageHalfWayDownByKey)->Unit(benchmark::kMillisecond)->Iterations(100);

const std::string charges_sql =
    "SELECT nm_id, office_name, delivery_rub, order_district FROM financial_reports "
    "WHERE supplier_oper_name = 'Логистика' AND report_type = 1 "
    "AND substr(rr_dt, 1, 10) >= ?1 AND substr(rr_dt, 1, 10) <= ?2";
const std::string old_join_sql =
    "SELECT f.srid, f.nm_id, f.office_name, f.delivery_rub, NULLIF(g.oblast_okrug_name, '') FROM financial_reports f "
    "LEFT JOIN orders_geo g ON f.srid <> '' AND g.srid = f.srid WHERE f.supplier_oper_name = 'Логистика' AND "
    "f.report_type = 1 AND substr(f.rr_dt, 1, 10) >= ?1 AND substr(f.rr_dt, 1, 10) <= ?2";

// The orders of each day's routes, kept as the orders are written.
const std::string routes_sql =
    "SELECT nm_id, warehouse, oblast_okrug_name, orders FROM order_route_days WHERE date >= ?1 AND date <= ?2 "
    "ORDER BY date, nm_id, warehouse, oblast_okrug_name";

// A change of period: each run reads its period anew, the report kept from the run before dropped.
void overspend_of(benchmark::State& state, int days) {
  against_bare(
      state, 300,
      [&](app::AppState& app) {
        app.logistics_memos = logistics::new_logistics_memos();
        return failure_of(logistics::get_money_overview(static_cast<std::uint32_t>(days), app));
      },
      [&](sqlite3* bare) { return bare_read(bare, charges_sql, {days_ago(days), days_ago(0)}); });
  if (seller().state) {
    state.counters["old_join_ms"] = milliseconds_of(
        [&] { benchmark::DoNotOptimize(bare_read(seller().vault.vault().bare(), old_join_sql, {days_ago(days), days_ago(0)})); });
  }
}

void BM_MoneyOverviewOf30Days(benchmark::State& state) { overspend_of(state, 30); }
void BM_MoneyOverviewOf90Days(benchmark::State& state) { overspend_of(state, 90); }
BENCHMARK(BM_MoneyOverviewOf30Days)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MoneyOverviewOf90Days)->Unit(benchmark::kMillisecond)->Iterations(3);

// The page's second read of a period, against its first.
void BM_HeatmapAfterTheOverview(benchmark::State& state) {
  if (seller().state) (void)logistics::get_money_overview(std::nullopt, *seller().state);
  against_bare(
      state, 300,
      [&](app::AppState& app) { return failure_of(logistics::get_heatmap_rub(std::nullopt, app)); },
      [&](sqlite3* bare) { return bare_read(bare, charges_sql, {days_ago(30), days_ago(0)}); });
}
BENCHMARK(BM_HeatmapAfterTheOverview)->Unit(benchmark::kMillisecond)->Iterations(5);

// The logistics page's first read on opening, over the orders of 91 days.
void BM_LocalizationIndex(benchmark::State& state) {
  against_bare(
      state, 300, [](app::AppState& app) { return failure_of(logistics::compute_localization_index_now(app)); },
      [](sqlite3* bare) { return bare_read(bare, routes_sql, {days_ago(91), days_ago(0)}); });
}
BENCHMARK(BM_LocalizationIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tab's first page of a window, its plan computed anew.
void BM_SupplyPlanOf60Days(benchmark::State& state) {
  against_bare(
      state, 300,
      [](app::AppState& app) {
        app.logistics_memos = logistics::new_logistics_memos();
        return failure_of(logistics::get_supply_plan_page(std::nullopt, std::nullopt, std::nullopt, std::nullopt, app));
      },
      [](sqlite3* bare) { return bare_read(bare, routes_sql, {days_ago(60), days_ago(0)}); });
}
BENCHMARK(BM_SupplyPlanOf60Days)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tab's next page, from the plan kept by its first.
void BM_SupplyPlanNextPage(benchmark::State& state) {
  against_bare(
      state, 300,
      [](app::AppState& app) { return failure_of(logistics::get_supply_plan_page(std::nullopt, "new", 100, 100, app)); },
      [](sqlite3* bare) { return bare_read(bare, "SELECT nm_id, product_name FROM known_skus LIMIT 100"); });
}
BENCHMARK(BM_SupplyPlanNextPage)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CampaignIdsOf90Days(benchmark::State& state) {
  against_bare(
      state, 300,
      [](app::AppState& app) { return failure_of(analytics::get_campaign_ids(days_ago(90), days_ago(0), app)); },
      [](sqlite3* bare) {
        return bare_read(bare, "SELECT DISTINCT advert_id FROM campaign_stats WHERE date >= ?1 AND date <= ?2",
                         {days_ago(90), days_ago(0)});
      });
}
BENCHMARK(BM_CampaignIdsOf90Days)->Unit(benchmark::kMillisecond)->Iterations(20);

// The forecast of the base scenario against the bare reads of its ledger rows: this month's flows
// and every paid row before it, for the opening balance, the pending payments and the freshness.
void BM_CashForecast(benchmark::State& state) {
  against_bare(
      state, 50,
      [](app::AppState& app) { return failure_of(cash_bridge::compute_cash_bridge(std::nullopt, std::nullopt, app)); },
      [](sqlite3* bare) {
        return bare_read(bare, "SELECT account_id, to_account_id, direction, amount FROM dds_transactions "
                               "WHERE payment_status = 'paid' AND date <= ?1",
                         {days_ago(0)});
      });
}
BENCHMARK(BM_CashForecast)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace quillon::bench

BENCHMARK_MAIN();
