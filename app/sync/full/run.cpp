/*
 * Carries one run from client to result: it collects the day, reads the plans, computes the
 * metrics, writes the tables, then asks for geography, storage, acceptance and ad spend and stores
 * each as it comes. Failures fall into two groups. A missing client or token, an unreadable
 * context or a failed table write ends the run with an error, while a failure in the later reports
 * is only a warning and an entry in the losses. The PnL step comes last because it works from the
 * database that the earlier steps have filled.
 */
#include "app/sync/full/run.h"

#include <chrono>
#include <span>
#include <utility>
#include <vector>

#include "app/analytics/pnl/pnl_metrics.h"
#include "app/analytics/rows/metric_builders.h"
#include "app/analytics/rows/row_mappers.h"
#include "app/analytics/store/analytics_values.h"
#include "app/analytics/store/campaign_stats.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/analytics/store/order_writers.h"
#include "app/analytics/store/stock_tables.h"
#include "app/analytics/store/stocks_products.h"
#include "app/db/database.h"
#include "app/db/global_constants.h"
#include "app/db/plan_values.h"
#include "app/db/product_attributes.h"
#include "app/events/log_lines.h"
#include "app/raw/raw_to_db_mapper.h"
#include "app/sync/full/collect.h"
#include "app/sync/geography_without_finance.h"
#include "app/sync/range/report_chunks.h"
#include "app/sync/rows_without_key.h"
#include "app/sync/texts.h"
#include "app/token/token.h"
#include "app/wb_client.h"
#include "core/time/clock.h"
#include "market/errors/marketplace_error.h"
#include "market/wb/advert/ad_spend_fetch.h"
#include "market/wb/orders_fetch.h"
#include "market/wb/report_tasks.h"
#include "market/wb/transform/flat_sizes_offices.h"
#include "market/wb/transform/stock_metric_rows.h"

namespace quillon::sync {
namespace {

namespace texts = app::sync_texts;

// What the writing steps share. Apart from `day` it holds only references, so the objects behind
// them have to outlive it; they are locals and parameters of `sync_data_body`. It is built after
// `read_context`, as `data` is const from here on.
struct FullRun {
  const webview::AppHandle& app;
  db::Database& database;
  const market::WildberriesAdapter& adapter;
  const std::string& token;
  const market::WbSyncData& data;
  app::RunLosses& losses;
  app::DaySpan day;  // the run's one day, as lost sets name it
};

// The local day before now: the day of the plans and of the finance report.
time::CalendarDay local_yesterday() {
  const time::Now now = time::active_clock().now();
  return time::day_of(now.utc, now.local_offset) - std::chrono::days{1};
}

// The day in the text form that the plan query takes.
std::string plan_day() { return time::format_day(local_yesterday()); }

// The constants and attributes are read so that an unreadable store ends the run before any
// write; the day's metrics are computed from the stock products and the plans alone.
std::expected<void, std::string> read_context(db::Database& database, market::WbSyncData& data) {
  if (auto constants = db::list_global_constants(database); !constants) {
    return std::unexpected(texts::format(texts::full_constants_failed, constants.error().message));
  }
  if (auto attributes = db::list_product_attributes(database); !attributes) {
    return std::unexpected(texts::format(texts::full_attributes_failed, attributes.error().message));
  }
  const std::string day = plan_day();
  // The same day is given as both bounds, which limits the query to one day's plans.
  const auto plans = db::list_plan_values_between(database, day, day);
  if (!plans) return std::unexpected(texts::format(texts::full_plans_failed, plans.error().message));
  for (const auto& row : *plans) {
    // Added to `data` because the metrics are computed from it later; this has to happen before
    // that step.
    data.plans.push_back({.date = row.date, .metric = row.plan_metric, .product_id = row.product_id, .value = row.value});
  }
  return {};
}

// A table write that ends the run when it fails; its success line names the table.
template <class Row, class Write>
std::expected<void, std::string> write_table(const FullRun& run, std::string_view table, const std::vector<Row>& rows,
                                             Write write) {
  // The rows are passed as a span, so the vector is not copied. An empty vector is still handed to
  // `write` and reported as 0 rows.
  if (auto written = write(run.database, std::span<const Row>{rows}); !written) {
    return std::unexpected(texts::format(texts::full_table_write_failed, table, written.error().message));
  }
  app::emit_log_success(run.app, texts::format(texts::full_table_written, table, text::count_ru(rows.size(), texts::rows)));
  return {};
}

// For writes that do not end the run: the failure becomes a warning line and a loss of `set` for
// the run's day. Compare `write_table`, whose failure the caller passes on.
void warn_dropped(const FullRun& run, std::string_view what, std::string_view set, const sqlite::Error& error) {
  app::emit_log_warning(run.app, texts::format(texts::full_write_dropped, what, error.message));
  run.losses.lose(set, run.day, error.message);
}

// Applies `map` to each source, in order. The element type is whatever `map` returns;
// `sources.front()` stands inside decltype and is never evaluated, so an empty vector gives an
// empty result without touching an element.
template <class Source, class Map>
auto mapped(const std::vector<Source>& sources, Map map) {
  std::vector<decltype(map(sources.front()))> rows;
  rows.reserve(sources.size());
  for (const auto& source : sources) rows.push_back(map(source));
  return rows;
}

// Writes table after table and returns at the first failure. The tables written before it are not
// undone here, and those after it are not attempted. The first three are written even without
// rows; sizes and analytics only when something was gathered for them.
std::expected<void, std::string> write_tables(const FullRun& run,
                                              const std::vector<market::NormalizedMetricRow>& metrics) {
  const std::string& day = run.data.date;
  app::emit_log_package(run.app, texts::full_writing);
  auto written = write_table(run, "NormalizedMetrics", metrics,
                             [](db::Database& d, std::span<const market::NormalizedMetricRow> r) {
                               return analytics::insert_normalized_metric(d, r);
                             });
  if (!written) return written;
  const auto stock_rows = raw::map_stock_product_rows(run.data.stock_products, day);
  // Rows without a key were already dropped by the mapping; they are counted and told here, and do
  // not fail the write.
  count_left_out(run.app, stock_rows.left_out_without_key, texts::stocks_without_key, day);
  written = write_table(run, "StocksProducts", stock_rows.rows,
                        [](db::Database& d, std::span<const analytics::StockPlanRow> r) {
                          return analytics::upsert_stocks_products(d, r);
                        });
  if (!written) return written;
  std::vector<analytics::CampaignStatRow> campaign_rows = raw::map_campaign_stats_rows(run.data.campaign_stats);
  // Sets the run's day on each row, whatever date the mapping gave it, so that campaign rows are
  // stored under the same date as the other tables.
  for (auto& row : campaign_rows) row.date = day;
  written = write_table(run, "CampaignStats", campaign_rows,
                        [](db::Database& d, std::span<const analytics::CampaignStatRow> r) {
                          return analytics::upsert_campaign_stat(d, r);
                        });
  if (!written) return written;
  // Empty when the sizes were not asked for or no product's sizes came back. Skipping the table
  // then also avoids a success line about 0 rows.
  if (!run.data.sizes_by_product.empty()) {
    // The products are passed along with the sizes, which are held by product id only.
    const auto flat = market::flatten_sizes_offices(run.data.sizes_by_product, run.data.stock_products);
    const auto size_rows =
        mapped(flat, [&](const auto& record) { return analytics::map_size_office_row(record, day); });
    written = write_table(run, "StocksSizesOffices", size_rows,
                          [](db::Database& d, std::span<const analytics::StockSizeOfficeRow> r) {
                            return analytics::upsert_stock_size_office(d, r);
                          });
    if (!written) return written;
  }
  // These rows come from up to three collection steps: funnel, stocks and sizes. They are missing
  // only when none of the three produced any.
  if (!run.data.analytics.empty()) {
    const auto analytics_rows = raw::map_analytics_rows(run.data.analytics, day);
    count_left_out(run.app, analytics_rows.left_out_without_key, texts::analytics_without_key, day);
    written = write_table(run, "Analytics", analytics_rows.rows,
                          [](db::Database& d, std::span<const analytics::AnalyticsRow> r) {
                            return analytics::upsert_analytics_value(d, r);
                          });
    if (!written) return written;
  }
  return {};
}

// Fetches the day's orders and replaces the stored geography of that day. A failed request returns
// before the replacement, so the rows stored earlier stay as they were. Failures here are warnings
// and losses and do not end the run.
void write_orders_geo(const FullRun& run) {
  const std::string& day = run.data.date;
  // The request takes a calendar day while the store calls take text, so the run's date is parsed
  // back.
  const auto parsed = time::parse_day(day);
  if (!parsed) return;
  app::emit_log_info(run.app, texts::format(texts::geo_loading, day));
  const auto orders = market::fetch_orders_v1(run.adapter, run.token, *parsed, 1);
  if (!orders) {
    app::emit_log_warning(run.app, texts::format(texts::geo_unavailable, market::display_text(orders.error())));
    run.losses.lose(texts::set_geography, run.day, orders.error());
    return;
  }
  run.losses.note_answered(texts::set_geography);
  run.losses.left_out().add(texts::unreadable_orders, orders->left_out);
  // Two views of the same text, a range of one day. They point into `run.data.date`, which lives
  // longer than the loop.
  const std::pair<std::string_view, std::string_view> of_the_day{day, day};
  raw::KeyedRows<analytics::OrderGeoRow> rows;
  for (const auto& order : *orders) {
    // The answer may hold orders of other days. Only those that fall within the day are kept, so
    // the rows inserted match the range that is replaced below.
    if (raw::order_geo_day(order, of_the_day)) rows.add(raw::map_orders_geo_row(order));
  }
  count_left_out(run.app, rows.left_out_without_key, texts::geo_without_key);
  if (auto written = analytics::replace_orders_geo_range(run.database, day, day, rows.rows); written) {
    app::emit_log_success(run.app, texts::format(texts::geo_written, text::count_ru(*written, texts::orders)));
  } else {
    app::emit_log_warning(run.app, texts::format(texts::geo_write_failed, written.error().message));
    run.losses.lose(texts::set_geography, run.day, written.error().message);
  }
}

// The day's totals per product: a report line of another date is summed into the day it was
// asked for.
analytics::AmountBySku per_sku(const analytics::AmountByDayAndSku& sums) {
  // Drops the date from the key and keeps one total per product. With 10 for a product on one date
  // and 5 for the same product on another, the first is inserted as 10 and the second, finding the
  // key taken, raises it to 15.
  analytics::AmountBySku totals;
  for (const auto& [key, amount] : sums) {
    if (auto [at, added] = totals.try_emplace(key.second, amount); !added) at->second += amount;
  }
  return totals;
}

// What differs between the storage and the acceptance report apart from their functions: the set
// that a failure loses, the console texts and the kind of unreadable records. The text members are
// views, so the strings behind them have to last until write_cost_report returns.
struct CostReport {
  std::string_view set;
  std::string_view loading;
  std::string_view failed;
  std::string_view rows_line;
  std::string_view what;  // of the dropped-write warning
  app::UnreadableRecords unreadable;
};

// True when the report came back.
template <class Line>
bool write_cost_report(const FullRun& run, const CostReport& report,
                       std::expected<json::RecordList<Line>, market::MarketplaceError> (*fetch)(
                           const market::WildberriesAdapter&, std::string_view, std::string_view, std::string_view),
                       analytics::AmountByDayAndSku (*sums_of)(const std::vector<Line>&),
                       std::vector<market::NormalizedMetricRow> (*rows_for_day)(std::string_view,
                                                                                const analytics::AmountBySku&)) {
  // The same steps serve each cost report: `fetch` gets the lines, `sums_of` adds them up by day
  // and product, `per_sku` folds the dates together and `rows_for_day` makes metric rows for the
  // run's date. The caller names `Line` and passes functions that agree on it.
  app::emit_log_info(run.app, report.loading);
  const auto lines = fetch(run.adapter, run.token, run.data.date, run.data.date);
  if (!lines) {
    app::emit_log_warning(run.app, texts::format(report.failed, market::display_text(lines.error())));
    run.losses.lose(report.set, run.day, lines.error());
    return false;
  }
  run.losses.note_answered(report.set);
  run.losses.left_out().add(report.unreadable, lines->left_out);
  const auto rows = rows_for_day(run.data.date, per_sku(sums_of(*lines)));
  // Tells how many products the report covers, before the rows are stored; a failed write adds its
  // warning after this line.
  app::emit_log_success(run.app, texts::format(report.rows_line, text::count_ru(rows.size(), texts::products)));
  // A failed write does not change the result, which only says that the report came. The failure
  // itself is kept in the losses.
  if (auto written = analytics::insert_normalized_metric(run.database, rows); !written) {
    warn_dropped(run, report.what, report.set, written.error());
  }
  return true;
}

// True when the spend report came back.
bool write_ad_spend(const FullRun& run) {
  app::emit_log_info(run.app, texts::full_spend_loading);
  // The day is both the start and the end of the period asked for.
  const auto lines = market::fetch_ad_spend(run.adapter, run.token, run.data.date, run.data.date);
  if (!lines) {
    app::emit_log_warning(run.app, texts::format(texts::full_spend_failed, market::display_text(lines.error())));
    run.losses.lose(texts::set_ad_spend, run.day, lines.error());
    return false;
  }
  run.losses.note_answered(texts::set_ad_spend);
  run.losses.left_out().add(texts::unreadable_spend, lines->left_out);
  double sum = 0;
  // A line without an amount counts as zero: 100, none and 50 give 150.
  for (const auto& line : *lines) sum += line.updSum.value_or(0);
  app::emit_log_success(run.app, texts::format(texts::full_spend_rows, text::count_ru(lines->size(), texts::records), sum));
  // Without any spend no metric rows are written, but the report did come, so the result is true.
  if (sum <= 0) return true;
  // The spend is stored as one total for the day, not per product; the function takes a list of
  // days and gets a single entry.
  const auto rows = analytics::ad_spend_rows_for_chunk({{run.data.date, sum}});
  if (auto written = analytics::insert_normalized_metric(run.database, rows); !written) {
    warn_dropped(run, "рекламных расходов", texts::set_ad_spend, written.error());
  }
  return true;
}

// Recomputes the stored PnL metrics of the run's day from the database, so it has to follow the
// writes of that day. It returns nothing: a failure is a warning and a loss, and the run still
// ends normally.
void recompute_pnl(const FullRun& run) {
  app::emit_log_package(run.app, texts::full_pnl_running);
  if (auto count = analytics::materialize_pnl_metrics(run.database, run.data.date, run.data.date); count) {
    app::emit_log_success(run.app, texts::format(texts::full_pnl_done, text::count_ru(*count, texts::metrics)));
  } else {
    // The dashboard would keep figures of a report it no longer matches.
    app::emit_log_warning(run.app, texts::format(texts::full_pnl_failed, count.error().message));
    run.losses.lose(texts::set_pnl, run.day, count.error().message);
  }
}

}  // namespace

// An error returned from here means the run failed as a whole. Anything milder is in the `losses`
// of the result, which the caller reads to choose between a full and a partial ending.
std::expected<FullRunResult, std::string> sync_data_body(const webview::AppHandle& app, app::AppState& state,
                                                         bool load_sizes) {
  app::emit_log_package(app, texts::full_adapter);
  // The client gets the application's stop flag, not the user's cancel flag, so a cancel does not
  // interrupt its requests.
  auto adapter = create_wb_adapter(state.app_stop.get());
  if (!adapter) return std::unexpected(adapter.error());
  auto token = app::load_wb_token(app);
  if (!token) return std::unexpected(token.error());
  app::emit_log_package(app, load_sizes ? texts::full_loading_with_sizes : texts::full_loading_without_sizes);
  app::emit_log_progress(app, texts::full_be_patient);
  db::Database& database = *state.db;
  FullRunResult result{.losses = app::RunLosses{app::TokenAccess{*adapter, *token}}};
  // An alias for the member of `result`: what the collection, the finance writer and the later
  // steps record through it is returned with the result.
  app::RunLosses& losses = result.losses;
  const time::CalendarDay yesterday = local_yesterday();
  // Holds references to `database` and `losses`, so it is declared after them. It stores finance
  // rows already during the collection below.
  FinanceWriter finance{app, database, losses, yesterday};
  CollectedDay collected = collect_full_sync_data(*adapter, *token, load_sizes, finance, losses);
  market::WbSyncData& data = collected.data;
  app::emit_log_success(app, texts::full_loaded);
  app::emit_log_stats(app, texts::full_reading_context);
  // The finance rows are stored by this point; a return here keeps back the table writes that
  // follow.
  if (auto context = read_context(database, data); !context) return std::unexpected(context.error());

  app::emit_log_stats(app, texts::full_computing_metrics);
  // Needs the plans that `read_context` has just added to `data`.
  const auto metrics = market::stock_products_to_normalized_metrics(data);
  app::emit_log_success(app, texts::format(texts::full_metrics_computed, text::count_ru(metrics.size(), texts::metrics)));
  const FullRun run{app, database, *adapter, *token, data, losses, {yesterday, yesterday}};
  // A failed table write ends the run here, before geography or any cost report is asked for.
  if (auto written = write_tables(run, metrics); !written) return std::unexpected(written.error());
  // After a refused token the run asks nothing more; what came is written.
  if (finance.rows_taken() > 0 && losses.may_ask(texts::set_geography)) {
    write_orders_geo(run);
  } else {
    // Reached when no finance row was read and also when the token may not ask for geography.
    lose_geography_without_finance(app, losses, run.day);
  }
  // When the set may not be asked, the right side is not evaluated and the flag is false, as for a
  // failed request. The two flags below work the same way.
  const bool storage_received =
      losses.may_ask(texts::set_storage) &&
      write_cost_report<market::WBPaidStorageItem>(run,
                                                   {texts::set_storage, texts::full_storage_loading,
                                                    texts::full_storage_failed, texts::full_storage_rows, "хранения",
                                                    texts::unreadable_storage},
                                                   &market::fetch_paid_storage_report, &storage_sums,
                                                   &analytics::storage_rows_for_day);
  // Asked whatever became of the storage report, unless the losses now rule it out.
  const bool acceptance_received =
      losses.may_ask(texts::set_acceptance) &&
      write_cost_report<market::WBAcceptanceItem>(
          run,
          {texts::set_acceptance, texts::full_acceptance_loading, texts::full_acceptance_failed,
           texts::full_acceptance_rows, "приёмки", texts::unreadable_acceptance},
          &market::fetch_acceptance_report, &acceptance_sums, &analytics::acceptance_rows_for_day);
  const bool spend_received = losses.may_ask(texts::set_ad_spend) && write_ad_spend(run);
  // Runs even when the cost reports failed, because the tables of the day were written above and
  // the stored figures have to follow them.
  recompute_pnl(run);
  // True only when none of the five flags was set. An empty answer counts as received: a funnel
  // that came back without products is enough to make this false. Geography has no flag here.
  result.fetched_nothing = !collected.main_answer_received && !collected.campaign_stats_received &&
                           !storage_received && !acceptance_received && !spend_received;
  return result;
}

}  // namespace quillon::sync
