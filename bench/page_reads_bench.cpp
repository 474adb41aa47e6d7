// Each native command a page calls as it opens and as its tabs open, with the arguments the page
// gives, on a large seller's whole vault (bench/support/seller_vault.h: the one a person made in the
// HOME that SELLER_VAULT_HOME names, else one made here in a temporary folder, 1,000 products × 365
// days unless SELLER_VAULT_SIZE says "<products>x<days>"). Each is called as the page calls it,
// through the dispatcher, and beside it, as its baseline, the statements it ran (traced) are run
// again through the bare SQLite API: the same rows by the same indexes, without the code around
// them. Per command: its time (`command_ms`, the mean of up to three calls, fewer when one takes
// over two seconds) and that of its first call (`first_ms`: a command that keeps its report for the
// page's next call of the same period answers the later calls from it), the bare statements'
// (`bare_ms`) and the ratio (`over_bare`), the number of
// statements, and the answer's size (`answer_kib`). At the end a table of every command beside the
// goals (each native read ≤ 300 ms, each answer ≤ 1 MB) and how many meet them. The days are the
// vault's: its last day stands for the pages' yesterday. Run under `taskset -c 0,1`.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "bench/support/command_caller.h"
#include "bench/support/seller_vault.h"
#include "bench/support/statement_trace.h"
#include "bench/support/timing.h"
#include "core/time/calendar_day.h"

namespace quillon::bench {
namespace {

constexpr double goal_ms = 300;
constexpr double goal_bytes = 1024.0 * 1024.0;
constexpr double slow_round_ms = 2000;
constexpr int rounds = 3;

// The days the pages name, from the vault's last day, which stands for their yesterday, and the
// product a filter by one product chooses.
struct Days {
  time::CalendarDay last;
  std::int64_t product = 0;

  std::string before(int days) const { return time::format_day(last - std::chrono::days{days}); }
  std::string today() const { return before(-1); }
  // "dateFrom" and "dateTo" from `days` before the last day to the last day.
  std::string span(int days) const {
    return fmt::format(R"("dateFrom":"{}","dateTo":"{}")", before(days), before(0));
  }
  // The dashboard's period of `days` before the last day, of every product or of the one.
  std::string dashboard(int days, bool one_product = false) const {
    return one_product ? fmt::format(R"({{{},"skuId":{}}})", span(days), product)
                       : fmt::format(R"({{{},"skuId":null}})", span(days));
  }
  // The calendar quarter or year of today, as the finance page asks for it.
  std::string quarter() const {
    const auto ymd = std::chrono::year_month_day(last + std::chrono::days{1});
    const unsigned first_month = (unsigned(ymd.month()) - 1) / 3 * 3 + 1;
    const auto from = ymd.year() / std::chrono::month(first_month) / 1;
    const auto to = ymd.year() / std::chrono::month(first_month + 2) / std::chrono::last;
    return fmt::format(R"("dateFrom":"{}","dateTo":"{}","groupBy":"month")", time::format_day(from), time::format_day(to));
  }
  std::string year() const {
    const auto ymd = std::chrono::year_month_day(last + std::chrono::days{1});
    return fmt::format(R"("dateFrom":"{}","dateTo":"{}","groupBy":"month")", time::format_day(ymd.year() / 1 / 1),
                       time::format_day(ymd.year() / 12 / 31));
  }
  // The reputation tab's last `days` days up to the end of today (90 unless a preset is chosen).
  std::string reputation_span(int days = 90) const {
    return fmt::format(R"("dateFrom":"{}T00:00:00Z","dateTo":"{}T23:59:59Z")", before(days - 1), today());
  }
  // The reviews list's filter over the reputation tab's last `days` days, as its first page asks it.
  std::string reviews_filter(int days = 90) const {
    return fmt::format(R"({{"filter":{{"date_from":"{}T00:00:00Z","date_to":"{}T23:59:59Z","rating":null,)"
                       R"("is_answered":null,"nm_id":null,"search_text":null,"limit":200,"rating_max":null,)"
                       R"("has_photo":null}}}})",
                       before(days - 1), today());
  }
  // The factor analysis's last whole week before today's, and the week before it.
  std::string weeks() const {
    const time::CalendarDay today_day = last + std::chrono::days{1};
    const unsigned from_monday = (std::chrono::weekday(today_day).c_encoding() + 6) % 7;
    const time::CalendarDay monday = today_day - std::chrono::days{from_monday};
    const auto day = [&](int offset) { return time::format_day(monday + std::chrono::days{offset}); };
    return fmt::format(R"("currFrom":"{}","currTo":"{}","prevFrom":"{}","prevTo":"{}","skuId":null)", day(-7), day(-1),
                       day(-14), day(-8));
  }
};

struct PageCall {
  const char* page;
  const char* command;
  std::function<std::string(const Days&)> arguments;
  // Told beside the command where a page asks it more than once: "year" for a period of a year.
  const char* variant = "";
};

std::string label_of(const PageCall& call) {
  return *call.variant ? fmt::format("{} ({})", call.command, call.variant) : std::string(call.command);
}

std::string none(const Days&) { return "{}"; }

// The data page's query of the last 30 days, or of the 365 days it opens on in a vault of a year (every
// stored day).
std::string metric_query(const Days& days, std::string_view search = "", int span = 29) {
  return fmt::format(R"({{{},"search":"{}","filters":[],"sort":[{{"column":"date","direction":"desc"}}]}})",
                     days.span(span), search);
}

// The data page's first page of one of its other tables, and its count.
std::function<std::string(const Days&)> table_count(const char* table) {
  return [table](const Days& d) { return fmt::format(R"({{"table":"{}","query":{}}})", table, metric_query(d)); };
}
std::function<std::string(const Days&)> table_page(const char* table) {
  return [table](const Days& d) {
    return fmt::format(R"({{"table":"{}","query":{},"after":null,"before":null,"fromEnd":false,"limit":50}})", table,
                       metric_query(d));
  };
}

// The journal tab's filter with nothing chosen, `limit` as JSON (a page's 50, or null for its totals).
std::string journal_filter(std::string_view limit) {
  return fmt::format(R"({{"date_from":null,"date_to":null,"direction":null,"account_id":null,"category_id":null,)"
                     R"("counterparty_id":null,"search":null,"limit":{},"offset":null}})",
                     limit);
}

// As the pages call them (their order within a page is the order they ask).
const std::vector<PageCall>& page_calls() {
  static const std::vector<PageCall> calls = {
      {"shell", "get_status", none},
      {"shell", "notifications_unread_count", none},
      {"shell", "cash_bridge_check_alerts", none},
      {"shell", "get_reputation_polling_flag", none},
      {"shell", "get_chart_events", none},
      {"sync", "get_unique_skus", none},
      {"dashboard", "get_constants", none},
      {"dashboard", "get_metrics_help", none},
      {"dashboard", "get_warehouse_stock_distribution", [](const Days&) { return std::string(R"({"withCells":false})"); }},
      {"dashboard", "get_realtime_today", none},
      {"dashboard", "get_dashboard_frame", none},
      {"dashboard", "get_dashboard_totals", [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(0)); }},
      {"dashboard", "get_dashboard_products", [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(0)); }},
      {"dashboard", "get_dashboard_series", [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(28)); }},
      {"dashboard", "get_dashboard_series", [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(41)); }},
      {"dashboard", "get_stocks_products", [](const Days& d) { return fmt::format("{{{}}}", d.span(0)); }},
      {"dashboard", "get_dashboard_stock_days",
       [](const Days& d) { return fmt::format(R"({{"dateFrom":"{0}","dateTo":"{0}","skuId":null}})", d.before(1)); }},
      {"dashboard", "get_dashboard_stock_days",
       [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(28)); }},
      {"dashboard", "get_dashboard_campaigns", [](const Days& d) { return fmt::format("{{{}}}", d.span(0)); }},
      {"dashboard", "get_dashboard_campaigns",
       [](const Days& d) { return fmt::format(R"({{"dateFrom":"{0}","dateTo":"{0}"}})", d.before(1)); }},
      {"dashboard", "get_dashboard_campaign_days",
       [](const Days& d) { return fmt::format(R"({{{},"skuId":null,"advertId":null}})", d.span(28)); }},
      {"dashboard", "get_dashboard_campaign_days",
       [](const Days& d) { return fmt::format(R"({{{},"skuId":null,"advertId":null}})", d.span(41)); }},
      {"dashboard", "get_dashboard_conversions",
       [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(28)); }},
      {"dashboard", "get_dashboard_heat_map",
       [](const Days& d) { return fmt::format(R"({{{},"metric":"чистая_прибыль_руб"}})", d.span(28)); }},
      {"dashboard", "get_dashboard_comparison",
       [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(0)); }},
      {"dashboard", "get_dashboard_plan_days",
       [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(28)); }},
      {"dashboard", "get_orders_dt_stats", [](const Days& d) { return fmt::format(R"({{{},"skuId":null}})", d.span(29)); }},
      {"dashboard", "get_geo_hierarchy",
       [](const Days& d) { return fmt::format(R"({{{},"skuId":null,"level":"country","parent":null}})", d.span(29)); }},
      {"dashboard", "compute_factor_analysis", [](const Days& d) { return fmt::format("{{{}}}", d.weeks()); }},
      // The period changed to 7 days, the funnel's chart to a year, and one product chosen.
      {"dashboard", "get_dashboard_totals", [](const Days& d) { return d.dashboard(6); }, "7 days"},
      {"dashboard", "get_dashboard_comparison", [](const Days& d) { return d.dashboard(6); }, "7 days"},
      {"dashboard", "get_dashboard_conversions", [](const Days& d) { return d.dashboard(364); }, "year"},
      {"dashboard", "get_dashboard_totals", [](const Days& d) { return d.dashboard(0, true); }, "one product"},
      {"dashboard", "get_dashboard_comparison", [](const Days& d) { return d.dashboard(0, true); }, "one product"},
      {"dashboard", "get_dashboard_conversions", [](const Days& d) { return d.dashboard(28, true); }, "one product"},
      {"dashboard", "get_dashboard_conversions", [](const Days& d) { return d.dashboard(364, true); }, "one product, year"},
      {"monitoring", "get_reputation_overview", none},
      {"monitoring", "get_reviews_summary", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span()); }},
      {"monitoring", "get_product_health", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span()); }},
      {"monitoring", "get_rating_trend", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span()); }},
      {"monitoring", "get_reputation_insights", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span()); }},
      {"monitoring", "count_reviews", [](const Days& d) { return d.reviews_filter(); }},
      {"monitoring", "list_reviews", [](const Days& d) { return d.reviews_filter(); }},
      {"monitoring", "list_questions", [](const Days&) { return std::string(R"({"filter":{"is_answered":null,"limit":200}})"); }},
      {"monitoring", "get_review_backlog", none},
      {"monitoring", "get_response_settings", none},
      {"monitoring", "count_response_queue", none},
      // The period changed to a year.
      {"monitoring", "get_reviews_summary", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span(365)); }, "year"},
      {"monitoring", "get_product_health", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span(365)); }, "year"},
      {"monitoring", "get_rating_trend", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span(365)); }, "year"},
      {"monitoring", "get_reputation_insights", [](const Days& d) { return fmt::format("{{{}}}", d.reputation_span(365)); }, "year"},
      {"monitoring", "count_reviews", [](const Days& d) { return d.reviews_filter(365); }, "year"},
      {"monitoring", "list_reviews", [](const Days& d) { return d.reviews_filter(365); }, "year"},
      {"monitoring", "get_compliance_summary", [](const Days& d) { return fmt::format("{{{}}}", d.span(29)); }},
      {"monitoring", "list_penalties", [](const Days& d) { return fmt::format("{{{}}}", d.span(29)); }},
      {"monitoring", "list_warehouse_measurements", [](const Days& d) { return fmt::format("{{{}}}", d.span(29)); }},
      {"monitoring", "list_deductions", [](const Days& d) { return fmt::format("{{{}}}", d.span(29)); }},
      {"monitoring", "list_goods_labeling", [](const Days& d) { return fmt::format("{{{}}}", d.span(29)); }},
      {"monitoring", "list_antifraud_orders", [](const Days& d) { return fmt::format("{{{}}}", d.span(29)); }},
      {"monitoring", "get_sync_gaps", none},
      {"logistics", "compute_localization_index_now", none},
      {"logistics", "get_localization_history", [](const Days&) { return std::string(R"({"daysBack":30})"); }},
      {"logistics", "get_money_overview", [](const Days&) { return std::string(R"({"periodDays":30})"); }},
      {"logistics", "get_heatmap_rub", [](const Days&) { return std::string(R"({"periodDays":30})"); }},
      {"logistics", "save_localization_snapshot", none},
      {"logistics", "get_warehouse_speed_report_v2", [](const Days&) { return std::string(R"({"refreshId":null})"); }},
      {"logistics", "get_supply_plan_page",
       [](const Days&) { return std::string(R"({"windowDays":60,"filter":"all","offset":0,"limit":100})"); }},
      {"data", "count_data_rows", table_count("campaign_stats")},
      {"data", "get_data_rows_page", table_page("campaign_stats")},
      {"data", "count_data_rows", table_count("stocks_products")},
      {"data", "get_data_rows_page", table_page("stocks_products")},
      {"data", "count_data_rows", table_count("stocks_sizes_offices")},
      {"data", "get_data_rows_page", table_page("stocks_sizes_offices")},
      {"data", "count_data_rows", table_count("analytics")},
      {"data", "get_data_rows_page", table_page("analytics")},
      {"data", "count_metric_rows", [](const Days& d) { return fmt::format(R"({{"query":{}}})", metric_query(d)); }},
      {"data", "count_metric_rows",
       [](const Days& d) { return fmt::format(R"({{"query":{}}})", metric_query(d, "Футболка")); }},
      {"data", "get_metric_rows_page",
       [](const Days& d) {
         return fmt::format(R"({{"query":{},"after":null,"before":null,"fromEnd":false,"limit":50}})", metric_query(d));
       }},
      {"data", "get_metric_rows_page",
       [](const Days& d) {
         return fmt::format(R"({{"query":{},"after":null,"before":null,"fromEnd":false,"limit":50}})",
                            metric_query(d, "Футболка"));
       },
       "search"},
      {"data", "count_metric_rows",
       [](const Days& d) { return fmt::format(R"({{"query":{}}})", metric_query(d, "Футболка", 364)); }, "year"},
      {"data", "get_metric_rows_page",
       [](const Days& d) {
         return fmt::format(R"({{"query":{},"after":null,"before":null,"fromEnd":false,"limit":50}})",
                            metric_query(d, "Футболка", 364));
       },
       "year"},
      {"actions", "get_campaign_ids",
       [](const Days& d) { return fmt::format(R"({{"dateFrom":"{}","dateTo":"{}"}})", d.before(89), d.today()); }},
      {"finances", "dds_get_overview", [](const Days& d) { return fmt::format("{{{}}}", d.quarter()); }},
      {"finances", "dds_get_pnl", [](const Days& d) { return fmt::format("{{{}}}", d.year()); }},
      {"finances", "dds_get_accounts_overview", [](const Days& d) { return fmt::format("{{{}}}", d.quarter()); }},
      {"finances", "dds_get_accounts", none},
      {"finances", "dds_get_categories", none},
      {"finances", "dds_get_counterparties", none},
      {"finances", "dds_journal_totals", [](const Days&) { return fmt::format(R"({{"filter":{}}})", journal_filter("null")); }},
      {"finances", "dds_journal_page",
       [](const Days&) { return fmt::format(R"({{"filter":{},"after":null,"before":null}})", journal_filter("50")); }},
      {"finances", "compute_cash_bridge", [](const Days&) { return std::string(R"({"scenarioId":null,"stressPct":null})"); }},
      {"finances", "cash_bridge_list_scenarios", none},
      {"finances", "cash_bridge_list_recurring", none},
      {"alerts", "notifications_list", [](const Days&) { return std::string(R"({"unreadOnly":false,"limit":200,"offset":0})"); }},
      {"settings", "get_product_attributes", none},
      {"settings", "get_supplies", none},
      {"settings", "get_response_rules", none},
      {"settings", "get_response_template_groups", none},
      {"settings", "get_response_templates", none},
      {"settings", "get_plan_values_page",
       [](const Days&) {
         return std::string(R"({"query":{"search":"","date_from":"","date_to":"","after":null,"limit":50}})");
       }},
      {"settings", "count_response_queue", none},
      {"settings", "list_response_queue_page", [](const Days&) { return std::string(R"({"status":"pending","offset":0,"limit":50})"); }},
      {"settings", "list_response_audit", [](const Days&) { return std::string(R"({"limit":200,"offset":0})"); }},
      {"settings", "vault_list_snapshots", none},
      {"settings", "raw_get_stats", none},
      {"settings", "raw_get_ttl_months", none},
  };
  return calls;
}

struct Measured {
  const PageCall* call;
  std::string arguments;
  double command_ms = 0;
  double first_ms = 0;
  double bare_ms = 0;
  std::size_t statements = 0;
  std::size_t answer_bytes = 0;
  std::string failure;
};

struct Run {
  SellerVault seller{SellerShape{}};
  std::optional<CommandCaller> caller;
  Days days;
  std::vector<Measured> measured;
};

Run& run() {
  static Run made = [] {
    install_statement_trace();
    return Run{};
  }();
  static const bool ready = [] {
    GeneratedVault& vault = made.seller.vault();
    if (!vault.error().empty()) return false;
    made.caller.emplace(vault.shared_database(), made.seller.home() / "Documents" / "Quillon");
    (void)vault.database()->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      const auto last = connection.query_one("SELECT max(date) FROM stocks_products", {}, sqlite::first_column<std::string>);
      made.days.last = time::parse_day(last.value_or("")).value_or(time::CalendarDay{});
      const auto product = connection.query_one("SELECT min(nm_id) FROM analytics WHERE nm_id > 0", {},
                                                sqlite::first_column<std::int64_t>);
      made.days.product = product.value_or(0);
      return {};
    });
    return true;
  }();
  (void)ready;
  return made;
}

void BM_PageRead(benchmark::State& state, const PageCall* call) {
  Run& bench = run();
  if (!bench.seller.vault().error().empty()) return state.SkipWithError(bench.seller.vault().error().c_str());
  Measured measured{.call = call, .arguments = call->arguments(bench.days)};
  for (auto _ : state) {
    std::vector<std::string> statements;
    int done = 0;
    for (; done < rounds; ++done) {
      webview::Answer answer;
      {
        const StatementRecording recording;
        const double call_ms = milliseconds_of([&] { answer = bench.caller->call(call->command, measured.arguments); });
        if (done == 0) measured.first_ms = call_ms;
        measured.command_ms += call_ms;
        statements = recording.statements();
      }
      measured.answer_bytes = answer.body.size();
      if (!answer.ok) measured.failure = answer.body.substr(0, 200);
      if (measured.command_ms / (done + 1) > slow_round_ms) {
        ++done;
        break;
      }
    }
    for (int round = 0; round < done; ++round) {
      measured.bare_ms += milliseconds_of([&] { benchmark::DoNotOptimize(run_reads_again(bench.seller.vault().bare(), statements)); });
    }
    measured.command_ms /= done;
    measured.bare_ms /= done;
    measured.statements = statements.size();
    state.SetIterationTime(measured.command_ms / 1e3);
  }
  if (!measured.failure.empty()) state.SetLabel("failed: " + measured.failure);
  state.counters["command_ms"] = measured.command_ms;
  state.counters["first_ms"] = measured.first_ms;
  state.counters["bare_ms"] = measured.bare_ms;
  if (measured.statements > 0) state.counters["over_bare"] = measured.command_ms / measured.bare_ms;
  state.counters["statements"] = static_cast<double>(measured.statements);
  state.counters["answer_kib"] = static_cast<double>(measured.answer_bytes) / 1024;
  bench.measured.push_back(std::move(measured));
}

std::string yes_no(bool met) { return met ? "yes" : "NO"; }

void print_goals(const std::vector<Measured>& measured) {
  fmt::print("\n{:<11} {:<34} {:>10} {:>9} {:>9} {:>8} {:>6} {:>11}  {:<9} {:<7}\n", "page", "command", "ms",
             "first ms", "bare ms", "× bare", "stmts", "answer KiB", "≤ 300 ms", "≤ 1 MB");
  std::size_t fast = 0;
  std::size_t small = 0;
  for (const Measured& each : measured) {
    const bool in_time = each.command_ms <= goal_ms && each.failure.empty();
    const bool in_size = static_cast<double>(each.answer_bytes) <= goal_bytes && each.failure.empty();
    fast += in_time ? 1 : 0;
    small += in_size ? 1 : 0;
    // A command that ran no statement has no baseline.
    const std::string ratio = each.statements > 0 ? fmt::format("{:.1f}", each.command_ms / each.bare_ms) : "-";
    fmt::print("{:<11} {:<34} {:>10.1f} {:>9.1f} {:>9.1f} {:>8} {:>6} {:>11.1f}  {:<9} {:<7}{}\n", each.call->page,
               label_of(*each.call), each.command_ms, each.first_ms, each.bare_ms, ratio, each.statements, static_cast<double>(each.answer_bytes) / 1024, yes_no(in_time), yes_no(in_size),
               each.failure.empty() ? "" : "  failed: " + each.failure);
  }
  fmt::print("\n{} of {} commands answer within {:.0f} ms; {} of {} answer at most 1 MB\n", fast, measured.size(), goal_ms,
             small, measured.size());
}

}  // namespace
}  // namespace quillon::bench

int main(int argc, char** argv) {
  using namespace quillon::bench;
  for (const PageCall& call : page_calls()) {
    benchmark::RegisterBenchmark(fmt::format("{}/{}", call.page, label_of(call)).c_str(), BM_PageRead, &call)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_goals(run().measured);
  return 0;
}
