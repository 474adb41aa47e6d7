/*
 * Turns the day's source records into rows of named metrics per product and stores them. For each
 * day the records and lookups are read, the tax takes in the records, thirty rows are built per
 * record, and what the products leave of the day's advertising and storage totals becomes
 * account-level rows under product 0. The materialisation wraps this in one change that first
 * clears the old rows of the span and is committed at the end. The cost history and the tax object
 * are shared by all days of a run.
 */
#include "app/analytics/pnl/pnl_metrics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app/analytics/store/metric_sums/rows_change.h"
#include "app/analytics/store/normalized_metrics.h"
#include "core/console.h"
#include "core/text/plural_ru.h"

namespace quillon::analytics {
namespace {

// Stamped on every row built here. The selection of rows to be replaced names the same text, and
// the two must stay equal or a new run would not clear the rows of the one before.
constexpr std::string_view source = "fin_report";
constexpr std::string_view rub = "руб";

// A day without an entry counts as 0; find() is used so that asking does not add one.
double lookup(const std::unordered_map<std::string, double>& values, const std::string& day) {
  const auto found = values.find(day);
  return found == values.end() ? 0.0 : found->second;
}

// The last entry dated on or before the day (text order); when that is 0 or none qualifies, the
// earliest entry: a price entered later still costs the goods sold before it.
double unit_cost(const PnlLookups& lookups, std::int64_t nm_id, const std::string& day) {
  const auto found = lookups.cost_history.find(nm_id);
  if (found == lookups.cost_history.end() || found->second.empty()) return 0;
  double cost = 0;
  for (const CostPricePoint& entry : found->second) {
    // Stopping here relies on the ascending dates. With 100 from 01-01 and 120 from 02-01, a sale
    // on 01-15 costs 100 and one on 02-01 costs 120.
    if (entry.date > day) break;
    cost = entry.value;
  }
  return cost == 0 ? found->second.front().value : cost;
}

// One decimal, halves away from zero; 0 when there is no positive revenue to relate to.
double percent_of(double part, double revenue) {
  if (revenue <= 0) return 0;
  // Scaled by ten around the rounding to keep one decimal: 1 of 3 gives 333.33, rounded to 333,
  // hence 33.3.
  return std::round(part / revenue * 100 * 10) / 10;
}

// Splits the day's storage fee by the detail where there is one: a fee of 100 and a product with
// 30 of 120 in detail give 25. A product missing from that detail gets 0. Without any detail the
// fee is split evenly, so four records get 25 each.
double storage_share(const PnlSourceRow& record, const PnlLookups& lookups, std::size_t records_of_day) {
  const double day_storage = lookup(lookups.storage_by_day, record.op_date);
  if (day_storage <= 0) return 0;
  const double day_detail = lookup(lookups.storage_detail_by_day, record.op_date);
  if (day_detail > 0) {
    const double detail = find_by_name_and_id(lookups.storage_detail, record.op_date, record.nm_id).value_or(0.0);
    return day_storage * (detail / day_detail);
  }
  return day_storage / static_cast<double>(std::max<std::size_t>(records_of_day, 1));
}

// Computes one product's day and appends its thirty rows, zeros included, so each record yields
// the same set of metrics. The figures build on each other: tax needs cost, logistics and
// advertising, and net profit needs tax.
void push_record_rows(const PnlSourceRow& record, const PnlLookups& lookups, const PnlTax& tax,
                      std::size_t records_of_day, std::vector<NormalizedMetricRow>& rows) {
  const auto push_pnl_metric = [&](std::string_view metric, double value, std::string_view unit) {
    rows.push_back({record.op_date, record.nm_id, record.product_name, std::string(metric), value, std::string(unit),
                    std::string(source)});
  };
  const double r = record.sales_amount - record.returns_amount;
  const double ra = record.ra_sales - record.ra_returns;
  const std::int64_t q = record.sales_qty - record.returns_qty;
  // On a day with more returns than sales the net quantity is negative, and the cost of goods must
  // not turn into income. With 2 sold and 5 returned, `q` is -3, this is 0, and so is the cost.
  const std::int64_t q_plus = std::max<std::int64_t>(q, 0);
  const double p = record.ppvz_sales - record.ppvz_returns;
  const double l = record.logistics_direct + record.logistics_reverse;
  // All that separates the net sales from the payout: sales of 1000 and a payout of 800 give 200.
  const double k = r - p;
  const double vw = record.vw_sales - record.vw_returns;
  const double vwn = record.vw_nds_sales - record.vw_nds_returns;
  const double acq = record.acquiring_sales - record.acquiring_returns;
  const double rw = record.reward_sales - record.reward_returns;
  const double c = unit_cost(lookups, record.nm_id, record.op_date) * static_cast<double>(q_plus);
  const double a = find_by_name_and_id(lookups.ad_spend, record.op_date, record.nm_id).value_or(0.0);
  const double s = storage_share(record, lookups, records_of_day);
  // A detail entry replaces the report's own sum, even when it is 0; the sum is used only if the
  // product has no entry.
  const double acc =
      find_by_name_and_id(lookups.acceptance_detail, record.op_date, record.nm_id).value_or(record.acceptance_total);
  const double t = tax.record_tax(record.op_date, ra, p, c, l, a);
  // Since `k` is `r - p`, the first two terms come to the payout `p`. The parts of `k` written as
  // separate metrics below are therefore already deducted and must not be subtracted again.
  const double g = r - k - c - l - s - acc - record.penalty_total - record.deduction_total + record.compensation_total;
  const double n = g - a - t;

  push_pnl_metric("выкупы_руб", r, rub);
  push_pnl_metric("выкупы_шт", static_cast<double>(q_plus), "шт");
  push_pnl_metric("к_оплате_руб", p, rub);
  push_pnl_metric("возвраты_руб", record.returns_amount, rub);
  push_pnl_metric("возвраты_шт", static_cast<double>(record.returns_qty), "шт");
  push_pnl_metric("логистика_прямая_руб", record.logistics_direct, rub);
  push_pnl_metric("логистика_обратная_руб", record.logistics_reverse, rub);
  push_pnl_metric("логистика_общая_руб", l, rub);
  push_pnl_metric("возмещение_логистики_руб", record.rebill_logistic_total, rub);
  push_pnl_metric("комиссия_факт_руб", k, rub);
  push_pnl_metric("спп_руб", r - ra, rub);
  push_pnl_metric("вознаграждение_вв_руб", vw, rub);
  push_pnl_metric("ндс_вв_руб", vwn, rub);
  push_pnl_metric("эквайринг_руб", acq, rub);
  push_pnl_metric("возмещение_пвз_руб", rw, rub);
  // What the named parts do not explain of `k`; the reward is added back, not deducted.
  push_pnl_metric("прочие_удержания_руб", k - vw - vwn - acq + rw, rub);
  push_pnl_metric("хранение_руб", s, rub);
  push_pnl_metric("приёмка_руб", acc, rub);
  push_pnl_metric("штрафы_руб", record.penalty_total, rub);
  push_pnl_metric("компенсации_руб", record.compensation_total, rub);
  push_pnl_metric("удержания_руб", record.deduction_total, rub);
  push_pnl_metric("себестоимость_товара_руб", c, rub);
  push_pnl_metric("налог_руб", t, rub);
  push_pnl_metric("затраты_рекламу_руб", a, rub);
  push_pnl_metric("валовая_прибыль_руб", g, rub);
  push_pnl_metric("чистая_прибыль_руб", n, rub);
  // Divided by the net quantity, and 0 when returns equal or outnumber sales.
  push_pnl_metric("прибыль_на_единицу_руб", q > 0 ? n / static_cast<double>(q) : 0.0, rub);
  push_pnl_metric("маржинальность_валовая_(без рекламы)_pct", percent_of(g, r), "%");
  push_pnl_metric("рентабельность_чистая_(чистая, с учетом рекламы)_pct", percent_of(n, r), "%");
  push_pnl_metric("drr_к_заказам_pct", percent_of(a, r), "%");
}

// The rows of one day, as a range of the output list.
struct DayRows {
  std::string day;
  // Positions rather than pointers, because the list may move in memory as it grows.
  std::size_t first = 0;
  std::size_t end = 0;
};

// The account-level row of what the day's product rows of `metric` leave of `total`.
void push_residual(const DayRows& day, double total, double attributed, std::string_view metric,
                   std::vector<NormalizedMetricRow>& rows) {
  // Differences of up to 0.01 are taken as rounding noise. A total of 100 with 90 attributed gives
  // a row of 10; one with more attributed than the total gives a negative row.
  if (std::abs(total - attributed) <= 0.01) return;
  rows.push_back({day.day, 0, "", std::string(metric), total - attributed, std::string(rub), std::string(source)});
}

}  // namespace

std::vector<NormalizedMetricRow> build_pnl_metric_rows(std::span<const PnlSourceRow> records,
                                                       const PnlLookups& lookups, const PnlTax& tax) {
  std::vector<NormalizedMetricRow> rows;
  // Thirty is the number of rows push_record_rows() appends for a record; change both together.
  rows.reserve(records.size() * 30);
  std::vector<DayRows> days;
  // The records come ordered by day, so each day is one run of records and of rows.
  for (std::size_t first = 0; first < records.size();) {
    std::size_t end = first;
    while (end < records.size() && records[end].op_date == records[first].op_date) ++end;
    DayRows day{records[first].op_date, rows.size(), 0};
    // The run's length goes along as the number of records among which an even split of storage is
    // made.
    for (std::size_t i = first; i < end; ++i) push_record_rows(records[i], lookups, tax, end - first, rows);
    day.end = rows.size();
    days.push_back(std::move(day));
    first = end;
  }
  // Made anew at each use, since appending a residual may reallocate `rows` and leave an older
  // span dangling.
  const auto day_rows = [&](const DayRows& day) {
    return std::span<const NormalizedMetricRow>(rows.data() + day.first, day.end - day.first);
  };
  // Runs after all product rows are in place. The residuals land behind the ranges noted in
  // `days`, so they never enter the sums they are derived from.
  for (const DayRows& day : days) {
    const double total = lookup(lookups.ad_spend_by_day, day.day);
    if (total > 0) push_residual(day, total, sum_ad_spend_rub(day_rows(day), day.day), "затраты_рекламу_руб", rows);
  }
  for (const DayRows& day : days) {
    const double total = lookup(lookups.storage_by_day, day.day);
    if (total > 0) push_residual(day, total, sum_storage_rub(day_rows(day), day.day), "хранение_руб", rows);
  }
  return rows;
}

std::expected<PnlDayRows, sqlite::Error> build_pnl_day(sqlite::Connection& connection, std::string_view day,
                                                       PnlLookups& lookups, PnlTax& tax) {
  PnlDayRows built;
  auto records = read_day_records(connection, day);
  if (!records) return std::unexpected(records.error());
  // Without a record of the main report the day gets no rows, account-level ones included, and its
  // lookups are not read.
  if (records->empty()) return built;
  if (auto read = read_day_lookups(connection, day, lookups); !read) return std::unexpected(read.error());
  // Comes before the rows are built, because building them asks `tax` for the tax of each record.
  tax.add_records(*records);
  built.rows = build_pnl_metric_rows(*records, lookups, tax);
  // Moved only now: the rows above were built from a view of these records.
  built.records = std::move(*records);
  return built;
}

std::expected<std::size_t, sqlite::Error> materialize_pnl_metrics(sqlite::Connection& connection,
                                                                  std::string_view date_from,
                                                                  std::string_view date_to) {
  PnlLookups lookups;
  if (auto read = read_cost_history(connection, lookups); !read) return std::unexpected(read.error());
  PnlTax tax(read_tax_settings(connection), connection, date_from);
  // Run as a lambda so that any failing step can leave before the commit, and `change` is gone
  // before the result is reported.
  auto written = [&]() -> std::expected<std::size_t, sqlite::Error> {
    auto change = MetricRowsChange::begin(connection);
    if (!change) return std::unexpected(change.error());
    const MetricRowsSelection written{.date_from = date_from, .date_to = date_to, .source = "fin_report"};
    auto days = read_report_days(connection, date_from, date_to);
    if (!days) return std::unexpected(days.error());
    std::size_t rows = 0;
    if (date_from == date_to) {
      // A day's rows in place of what it had, as a daily synchronisation writes them again.
      std::vector<NormalizedMetricRow> day_rows;
      if (!days->empty()) {
        auto built = build_pnl_day(connection, date_from, lookups, tax);
        if (!built) return std::unexpected(built.error());
        day_rows = std::move(built->rows);
      }
      // Runs even with no new rows, so a day whose report lines have disappeared loses its old
      // metrics too.
      if (auto replaced = change->replace(written, day_rows); !replaced) return std::unexpected(replaced.error());
      rows = day_rows.size();
    } else {
      // The whole span is cleared up front, not day by day, because the loop visits only days that
      // have report lines and would leave old rows on the others.
      if (auto deleted = change->erase(written); !deleted) return std::unexpected(deleted.error());
      for (const std::string& day : *days) {
        auto built = build_pnl_day(connection, day, lookups, tax);
        if (!built) return std::unexpected(built.error());
        if (auto inserted = change->upsert(built->rows); !inserted) return std::unexpected(inserted.error());
        rows += built->rows.size();
      }
    }
    if (auto committed = change->commit(); !committed) return std::unexpected(committed.error());
    return rows;
  }();
  if (!written) return std::unexpected(written.error());
  console::out_line(
      fmt::format("📊 [FinAgg] Агрегировано {} из financial_reports за {} — {}",
                  text::count_ru(*written, {"метрика", "метрики", "метрик"}), date_from, date_to));
  return *written;
}

// The connection is held for the entire run, which meets the condition that the reads happen under
// the caller's lock.
std::expected<std::size_t, sqlite::Error> materialize_pnl_metrics(db::Database& database,
                                                                  std::string_view date_from,
                                                                  std::string_view date_to) {
  return database.with_connection(
      [&](sqlite::Connection& connection) { return materialize_pnl_metrics(connection, date_from, date_to); });
}

}  // namespace quillon::analytics
