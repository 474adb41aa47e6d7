// The reputation tab's reads over a seller's vault (the one SELLER_VAULT_HOME names, as
// make_seller_vault made it, else a small one made here) for the last 90 days and the last year
// of its reviews: each command's body as the tab asks it, beside its statements through the bare
// SQLite API in the same run (`bare_ms`, `over_bare`). Each read's goal is 300 ms, the tab's
// period change 1 s. Run under `taskset -c 0,1`.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/db/report_sales_days.h"
#include "app/reputation/insights.h"
#include "app/reputation/overview_commands.h"
#include "app/reputation/product_health_command.h"
#include "app/reputation/query_commands.h"
#include "app/responses/commands.h"
#include "app/state/app_state.h"
#include "bench/support/bare_read.h"
#include "bench/support/seller_vault.h"
#include "bench/support/timing.h"
#include "core/time/calendar_day.h"

namespace quillon::reputation {
namespace {

struct Seller {
  bench::SellerVault vault{bench::SellerShape::for_size(200, 120)};
  std::shared_ptr<app::AppState> state = std::make_shared<app::AppState>();
  std::string last_day;

  Seller() {
    state->db = vault.vault().shared_database();
    if (!state->db) return;
    // What the application's start does once: the report's sales of the days that its opening
    // found owed (every day, the first time a vault is opened by this version).
    std::int64_t days = 0;
    const double seconds = bench::seconds_of([&] { days = db::settle_owed_report_days(*state->db).value_or(-1); });
    fmt::print("the start's sums of the report's sales: {} days in {:.1f} s\n", days, seconds);
    (void)state->db->with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      last_day = connection.query_one("SELECT max(substr(created_date, 1, 10)) FROM wb_reviews", {},
                                      sqlite::first_column<std::string>)
                     .value_or("");
      return {};
    });
  }
};

Seller& seller() {
  static Seller made;
  return made;
}

// The tab's bounds of the last `days` days: the first second of the first day and the last of the last.
struct Period {
  std::string from;
  std::string to;
};

Period last_days(const std::string& last_day, std::int64_t days) {
  const auto last = time::parse_day(last_day).value_or(time::CalendarDay{});
  return {time::format_day(last - std::chrono::days{days}) + "T00:00:00Z", last_day + "T23:59:59Z"};
}

constexpr std::string_view period = "seller_id = ?1 AND created_date >= ?2 AND created_date <= ?3";
const std::string insight_rows = fmt::format(
    "SELECT rating, nm_id, product_name, subject_name, order_status, matching_size, bables_json, text, cons, "
    "photo_links_json FROM wb_reviews WHERE {}",
    period);
// The sales as the report's lines give them, through the `rr_dt` index: what the kept days spare.
const std::string whole_period_sales =
    "SELECT nm_id, SUM(CASE WHEN doc_type_name = 'Продажа' THEN ppvz_for_pay ELSE 0 END), "
    "SUM(CASE WHEN doc_type_name = 'Продажа' THEN quantity ELSE 0 END), "
    "SUM(CASE WHEN doc_type_name = 'Возврат' THEN quantity ELSE 0 END) FROM financial_reports "
    "WHERE seller_id = ?1 AND report_type = 1 AND nm_id > 0 AND rr_dt >= substr(?2, 1, 10) "
    "AND rr_dt < date(substr(?3, 1, 10), '+1 day') GROUP BY nm_id";

// One read of the tab: the command's body, and the bare statements it runs with the period's
// bounds (an empty list for a read of no period).
struct TabRead {
  std::function<bool(app::AppState&, const Period&)> command;
  std::vector<std::string> bare;
};

template <class Result>
bool answered(const std::expected<Result, std::string>& result) {
  benchmark::DoNotOptimize(result);
  return result.has_value();
}

void run_read(benchmark::State& state, const TabRead& read) {
  Seller& vault = seller();
  if (!vault.vault.vault().error().empty()) return state.SkipWithError(vault.vault.vault().error().c_str());
  const Period bounds = last_days(vault.last_day, state.range(0));
  bool failed = false;
  const bench::LoopTimes times = bench::time_loop_against(
      state, [&] { failed |= !read.command(*vault.state, bounds); },
      [&] {
        for (const std::string& sql : read.bare) {
          benchmark::DoNotOptimize(
              bench::bare_read(vault.vault.vault().bare(), sql, {std::int64_t{1}, bounds.from, bounds.to}));
        }
      });
  if (failed) return state.SkipWithError("the command failed");
  state.counters["command_ms"] = times.seconds * 1e3;
  state.counters["bare_ms"] = times.baseline_seconds * 1e3;
  state.counters["over_bare"] = read.bare.empty() ? 0.0 : times.ratio();
  state.counters["goal_ms"] = 300;
}

void BM_ReviewsSummary(benchmark::State& state) {
  run_read(state, {[](app::AppState& app, const Period& bounds) { return answered(get_reviews_summary(bounds.from, bounds.to, app)); },
                   {fmt::format("SELECT rating, COUNT(*), SUM(CASE WHEN answer_state IS NOT NULL AND answer_state <> "
                                "'none' THEN 1 ELSE 0 END) FROM wb_reviews WHERE {} GROUP BY rating",
                                period)}});
}

void BM_RatingTrend(benchmark::State& state) {
  run_read(state, {[](app::AppState& app, const Period& bounds) { return answered(get_rating_trend(bounds.from, bounds.to, app)); },
                   {fmt::format("SELECT substr(created_date, 1, 10) AS day, AVG(rating), COUNT(*) FROM wb_reviews "
                                "WHERE {} AND rating <> 0 GROUP BY day ORDER BY day",
                                period)}});
}

void BM_ProductHealth(benchmark::State& state) {
  run_read(state, {[](app::AppState& app, const Period& bounds) { return answered(get_product_health(bounds.from, bounds.to, app)); },
                   {fmt::format("SELECT nm_id, MAX(product_name), AVG(rating), COUNT(*) FROM wb_reviews WHERE {} "
                                "GROUP BY nm_id",
                                period),
                    whole_period_sales, insight_rows}});
}

void BM_Insights(benchmark::State& state) {
  run_read(state, {[](app::AppState& app, const Period& bounds) { return answered(get_reputation_insights(bounds.from, bounds.to, app)); },
                   {insight_rows}});
}

void BM_PhotoReviewsCountAndFirstPage(benchmark::State& state) {
  run_read(state,
           {[](app::AppState& app, const Period& bounds) {
              ReviewFilter filter;
              filter.date_from = bounds.from;
              filter.date_to = bounds.to;
              filter.has_photo = true;
              filter.limit = 200;
              return answered(count_reviews(filter, app)) && answered(list_reviews(filter, app));
            },
            {fmt::format("SELECT * FROM wb_reviews WHERE {} AND photo_links_json NOT IN ('', '[]', 'null') "
                         "ORDER BY created_date DESC LIMIT 200",
                         period)}});
}

void BM_OverviewBacklogQuestionsAndPending(benchmark::State& state) {
  run_read(state, {[](app::AppState& app, const Period&) {
                     QuestionFilter questions;
                     questions.limit = 200;
                     return answered(get_reputation_overview(app)) && answered(get_review_backlog(app)) &&
                            answered(list_questions(questions, app)) && answered(responses::count_response_queue(app));
                   },
                   {}});
}

BENCHMARK(BM_ReviewsSummary)->Arg(90)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RatingTrend)->Arg(90)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProductHealth)->Arg(90)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Insights)->Arg(90)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoReviewsCountAndFirstPage)->Arg(90)->Arg(365)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OverviewBacklogQuestionsAndPending)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::reputation

BENCHMARK_MAIN();
