/*
 * Compares the net profit of two windows of equal length and splits the change into factor lines.
 * `compute_factor_analysis` has the dates checked by `read_request`, sets them against the metric
 * table's first day, shortens both windows when the earlier one starts before it, sums each window
 * and has `build_factor_row` turn the sums into rows. Two constant tables decide which metrics
 * become rows, in what order and with what sign. Having nothing to compare is an answer with a
 * warning; bad dates and failed reads are errors.
 */
#include "app/analytics/commands/factor_analysis.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "app/analytics/commands/period_days.h"
#include "app/analytics/store/metric_sums/sums_reads.h"
#include "app/analytics/store/normalized_metrics.h"
#include "app/db/database.h"
#include "core/json/record.h"
#include "core/time/calendar_day.h"
#include "core/text/plural_ru.h"

namespace quillon::analytics {

namespace {

// The forms for 1, 2 and 5: 1 день, 2 дня, 5 дней.
constexpr text::RuNoun days{"день", "дня", "дней"};

// One line of the analysis as it is summed from the metric table.
struct FactorLine {
  std::string_view key;
  std::string_view label;
  // The name the sums are looked up by; it must match the metric table's text exactly, because a
  // name that is not found silently reads as 0. It does not reach the answer, which carries `key`
  // and `label`.
  std::string_view metric;
  // `factor_income` or `factor_expense`: decides whether growth of the metric adds to the profit
  // or takes from it.
  std::string_view direction;
};

// The answer lists the factors in this order. Commission is a single line here; its parts from
// `commission_parts` go to the breakdown only and are not pushed to the factors, where they would
// stand beside the whole they detail.
constexpr std::array<FactorLine, 11> profit_factors = {{
    {"revenue", "Выручка", "выкупы_руб", factor_income},
    {"commission", "Комиссия WB", "комиссия_факт_руб", factor_expense},
    {"logistics", "Логистика", "логистика_общая_руб", factor_expense},
    {"storage", "Хранение", "хранение_руб", factor_expense},
    {"acceptance", "Приёмка", "приёмка_руб", factor_expense},
    {"deduction", "Удержания", "удержания_руб", factor_expense},
    {"penalty", "Штрафы", "штрафы_руб", factor_expense},
    {"compensation", "Компенсации", "компенсации_руб", factor_income},
    {"ads", "Реклама", "затраты_рекламу_руб", factor_expense},
    {"cogs", "Себестоимость", "себестоимость_товара_руб", factor_expense},
    {"tax", "Налог", "налог_руб", factor_expense},
}};

// Ties a line to the breakdown field it fills, so one loop can build the breakdown.
struct CommissionPart {
  FactorRow CommissionBreakdown::*field;
  FactorLine line;
};

// A breakdown field without an entry here would be left as a default row with no key or label, so
// a new field needs its line as well. `reward` is the one income among the parts: its growth
// raises the profit.
constexpr std::array<CommissionPart, 5> commission_parts = {{
    {&CommissionBreakdown::vw, {"commission_vw", "Вознаграждение ВВ", "вознаграждение_вв_руб", factor_expense}},
    {&CommissionBreakdown::vw_nds, {"commission_vw_nds", "НДС с комиссии", "ндс_вв_руб", factor_expense}},
    {&CommissionBreakdown::acquiring, {"commission_acquiring", "Эквайринг", "эквайринг_руб", factor_expense}},
    {&CommissionBreakdown::reward, {"commission_reward", "Возмещение ПВЗ", "возмещение_пвз_руб", factor_income}},
    {&CommissionBreakdown::other, {"commission_other", "Прочие удержания", "прочие_удержания_руб", factor_expense}},
}};

// A window's sums by metric, from the kept sums where they serve (sums_reads.h), and whether it
// holds a row.
struct WindowTotals {
  MetricTotals totals;
  // Kept apart from the sums because a total of 0 can also come from rows that hold zeros or
  // cancel out.
  bool has_rows = false;
};

// Each call takes the connection for itself, so the two windows of one analysis are summed under
// separate holds and a write in between can show in the second only.
std::expected<WindowTotals, sqlite::Error> window_totals(db::Database& database, std::string_view from,
                                                         std::string_view to, std::optional<std::int64_t> sku_id) {
  auto sums = database.with_connection(
      [&](sqlite::Connection& connection) { return sum_metrics(connection, from, to, sku_id); });
  if (!sums) return std::unexpected(sums.error());
  WindowTotals window;
  for (const MetricSums& metric : *sums) {
    window.totals.emplace(metric.metric, metric.sums.total);
    // One metric with a row is enough. With no sums at all the loop does not run and the flag
    // stays false.
    window.has_rows = window.has_rows || metric.sums.rows > 0;
  }
  return window;
}

// Net profit is a metric of its own in the table. It is read directly and not added up from the
// factors.
constexpr std::string_view net_profit_metric = "чистая_прибыль_руб";

// A missing metric counts as 0.0, so a window without rows, or an empty map, still gives a
// complete set of rows.
double total_of(const MetricTotals& sums, std::string_view metric) {
  const auto found = sums.find(metric);
  return found == sums.end() ? 0.0 : found->second;
}

FactorRow row_of(const FactorLine& line, const MetricTotals& prev, const MetricTotals& curr) {
  return build_factor_row(line.key, line.label, line.metric, prev, curr, line.direction);
}

// Given two empty maps it still returns the five rows with their keys, labels and directions, and
// zeros for values; `nothing_compared` relies on this.
CommissionBreakdown breakdown_of(const MetricTotals& prev, const MetricTotals& curr) {
  CommissionBreakdown breakdown;
  for (const CommissionPart& part : commission_parts) breakdown.*part.field = row_of(part.line, prev, curr);
  return breakdown;
}

// `name` is the argument's own name, put into the error so the user can tell which of the four
// dates is wrong.
std::expected<time::CalendarDay, std::string> argument_day(std::string_view text, std::string_view name) {
  auto day = time::parse_day(text);
  if (!day) return std::unexpected(fmt::format("Неверная дата {}: {}", name, day.error()));
  return *day;
}

struct Window {
  time::CalendarDay from;
  time::CalendarDay to;
};

// The two windows as requested, checked in the order the user should hear of their faults.
struct Request {
  Window curr;
  Window prev;
  std::int64_t days = 0;  // the length of either, both ends counted
};

// Parses all four dates first, then checks each window's order, then compares the lengths. The
// first fault ends the check, so one message is given at a time.
std::expected<Request, std::string> read_request(std::string_view curr_from, std::string_view curr_to,
                                                 std::string_view prev_from, std::string_view prev_to) {
  Request request;
  // Each entry holds a pointer into `request`, so a parsed day lands directly in its window.
  for (const auto& [text, name, day] : {std::tuple{curr_from, "curr_from", &request.curr.from},
                                        std::tuple{curr_to, "curr_to", &request.curr.to},
                                        std::tuple{prev_from, "prev_from", &request.prev.from},
                                        std::tuple{prev_to, "prev_to", &request.prev.to}}) {
    auto read = argument_day(text, name);
    if (!read) return std::unexpected(read.error());
    *day = *read;
  }
  // Equal ends pass: that is a window of one day.
  if (request.curr.from > request.curr.to) return std::unexpected(std::string("curr_from должен быть ≤ curr_to"));
  if (request.prev.from > request.prev.to) return std::unexpected(std::string("prev_from должен быть ≤ prev_to"));
  // The 1st to the 7th is a difference of 6 and a length of 7. The order checks above keep both
  // lengths at 1 or more.
  const std::int64_t curr_days = (request.curr.to - request.curr.from).count() + 1;
  const std::int64_t prev_days = (request.prev.to - request.prev.from).count() + 1;
  // The factors compare plain sums, not daily averages, so a longer window would show growth that
  // comes from its extra days alone.
  if (curr_days != prev_days) {
    return std::unexpected(
        fmt::format("Длительность curr ({}) и prev ({}) должна совпадать", text::count_ru(curr_days, days),
                    text::count_ru(prev_days, days)));
  }
  request.days = curr_days;
  return request;
}

// The answer when nothing can be compared: the periods as the arguments gave them, no factors, a
// breakdown of zeros.
FactorAnalysisResult nothing_compared(std::string curr_from, std::string curr_to, std::string prev_from,
                                      std::string prev_to, std::int64_t requested_days, FactorDataQuality quality) {
  // The net profits and the factor list are left as the result type sets them; only the periods,
  // the zero breakdown and the quality are filled in.
  FactorAnalysisResult result;
  result.curr_period = {std::move(curr_from), std::move(curr_to)};
  result.prev_period = {std::move(prev_from), std::move(prev_to)};
  result.commission_breakdown = breakdown_of({}, {});
  // Set here for every caller, so they pass only what differs: the warning and, where the table
  // has a first day, that day and the truncation flag.
  quality.requested_duration_days = requested_days;
  result.data_quality = std::move(quality);
  return result;
}

}  // namespace

const json::RecordTable& FactorRow::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FactorRow", {
      field<&FactorRow::key>("key"),
      field<&FactorRow::label>("label"),
      field<&FactorRow::prev_value>("prev_value"),
      field<&FactorRow::curr_value>("curr_value"),
      field<&FactorRow::delta>("delta"),
      field<&FactorRow::delta_pct>("delta_pct", optional),
      field<&FactorRow::direction>("direction"),
      field<&FactorRow::contribution_to_profit>("contribution_to_profit"),
  }};
  return table;
}

const json::RecordTable& CommissionBreakdown::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CommissionBreakdown", {
      field<&CommissionBreakdown::vw>("vw"),
      field<&CommissionBreakdown::vw_nds>("vw_nds"),
      field<&CommissionBreakdown::acquiring>("acquiring"),
      field<&CommissionBreakdown::reward>("reward"),
      field<&CommissionBreakdown::other>("other"),
  }};
  return table;
}

const json::RecordTable& FactorDataQuality::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FactorDataQuality", {
      field<&FactorDataQuality::prev_has_data>("prev_has_data"),
      field<&FactorDataQuality::curr_has_data>("curr_has_data"),
      field<&FactorDataQuality::was_truncated>("was_truncated"),
      field<&FactorDataQuality::requested_duration_days>("requested_duration_days"),
      field<&FactorDataQuality::effective_duration_days>("effective_duration_days"),
      field<&FactorDataQuality::min_date_in_db>("min_date_in_db"),
      field<&FactorDataQuality::warning>("warning", optional),
  }};
  return table;
}

const json::RecordTable& FactorAnalysisResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"FactorAnalysisResult", {
      field<&FactorAnalysisResult::curr_period>("curr_period"),
      field<&FactorAnalysisResult::prev_period>("prev_period"),
      field<&FactorAnalysisResult::prev_net_profit>("prev_net_profit"),
      field<&FactorAnalysisResult::curr_net_profit>("curr_net_profit"),
      field<&FactorAnalysisResult::delta_net_profit>("delta_net_profit"),
      field<&FactorAnalysisResult::factors>("factors"),
      field<&FactorAnalysisResult::commission_breakdown>("commission_breakdown"),
      field<&FactorAnalysisResult::data_quality>("data_quality"),
  }};
  return table;
}

// An expense going from 200 to 250 has a delta of 50, a change of 25 % and a contribution of −50;
// an income with the same values contributes +50. `delta` keeps the metric's own sign, and only
// the contribution looks at the direction.
FactorRow build_factor_row(std::string_view key, std::string_view label, std::string_view metric,
                           const MetricTotals& prev, const MetricTotals& curr, std::string_view direction) {
  FactorRow row;
  row.key = key;
  row.label = label;
  row.prev_value = total_of(prev, metric);
  row.curr_value = total_of(curr, metric);
  row.delta = row.curr_value - row.prev_value;
  // Below 0.01 in size the previous value counts as zero and the percentage stays unset: dividing
  // by it would give infinity or a huge, meaningless number.
  if (std::abs(row.prev_value) >= 0.01) row.delta_pct = row.delta / row.prev_value * 100;
  // Any direction other than `factor_income` is treated as an expense by the contribution below.
  row.direction = direction;
  // 0.0 − delta rather than −delta: an unchanged expense contributes 0.0, not −0.0.
  row.contribution_to_profit = direction == factor_income ? row.delta : 0.0 - row.delta;
  return row;
}

std::expected<FactorAnalysisResult, std::string> compute_factor_analysis(std::string curr_from, std::string curr_to,
                                                                         std::string prev_from, std::string prev_to,
                                                                         std::optional<std::int64_t> sku_id,
                                                                         app::AppState& state) {
  // The strings are only viewed here, not moved, because the early answers below still return them
  // as the caller wrote them.
  auto request = read_request(curr_from, curr_to, prev_from, prev_to);
  if (!request) return std::unexpected(request.error());
  db::Database& database = *state.db;
  auto range = get_metrics_date_range(database);
  if (!range) return std::unexpected("Ошибка чтения диапазона БД: " + range.error().message);
  const std::string& min = range->min;
  // An empty text means the table has no rows. It has to be handled before parsing, which would
  // otherwise report it as a bad date.
  if (min.empty()) {
    return nothing_compared(std::move(curr_from), std::move(curr_to), std::move(prev_from), std::move(prev_to),
                            request->days,
                            {.warning = "База данных пустая — нет данных для факторного анализа"});
  }
  // Parsed into a day because shortening needs day arithmetic, which the text cannot give.
  const auto first_day = time::parse_day(min);
  if (!first_day) return std::unexpected("Неверный min_date в БД: " + first_day.error());

  const bool truncated = request->prev.from < *first_day;
  // A previous window ending exactly on the first day still has one day to compare and goes on;
  // one ending the day before is answered here.
  if (truncated && request->prev.to < *first_day) {
    return nothing_compared(
        std::move(curr_from), std::move(curr_to), std::move(prev_from), std::move(prev_to), request->days,
        {.was_truncated = true,
         .min_date_in_db = min,
         .warning = fmt::format("Prev-период полностью вне диапазона БД (min_date = {}). Недостаточно данных для "
                                "сравнения.",
                                min)});
  }
  // A shortened pair keeps its ends and loses its first days.
  const std::int64_t compared_days = truncated ? (request->prev.to - *first_day).count() + 1 : request->days;
  // With a first day of 10 March, a previous window of 5–14 March and a current one of 15–24
  // March, `compared_days` is 14 − 10 + 1 = 5. The previous window becomes 10–14 March and the
  // current one 20–24 March.
  Window prev = request->prev;
  Window curr = request->curr;
  if (truncated) {
    prev.from = *first_day;
    // Minus one because both ends count: 5 days ending on the 24th start on the 20th. Cutting both
    // windows to the same length keeps their sums comparable.
    curr.from = curr.to - std::chrono::days{compared_days - 1};
  }
  // The days are written back to text after any shortening, so the reads and the answer's periods
  // use the windows really compared and not the requested ones.
  const auto prev_from_text = time::day_text(prev.from);
  const auto prev_to_text = time::day_text(prev.to);
  const auto curr_from_text = time::day_text(curr.from);
  const auto curr_to_text = time::day_text(curr.to);
  // Turning a day into text can fail, so all four are checked before the first is dereferenced.
  if (!prev_from_text || !prev_to_text || !curr_from_text || !curr_to_text) {
    return std::unexpected(std::string(outside_calendar));
  }

  auto prev_window = window_totals(database, *prev_from_text, *prev_to_text, sku_id);
  if (!prev_window) return std::unexpected("Ошибка чтения prev metrics: " + prev_window.error().message);
  auto curr_window = window_totals(database, *curr_from_text, *curr_to_text, sku_id);
  if (!curr_window) return std::unexpected("Ошибка чтения curr metrics: " + curr_window.error().message);
  const MetricTotals& prev_sums = prev_window->totals;
  const MetricTotals& curr_sums = curr_window->totals;

  FactorAnalysisResult result;
  result.curr_period = {*curr_from_text, *curr_to_text};
  result.prev_period = {*prev_from_text, *prev_to_text};
  // The change of net profit comes from these two values alone; nothing here adjusts it to the sum
  // of the factors' contributions.
  result.prev_net_profit = total_of(prev_sums, net_profit_metric);
  result.curr_net_profit = total_of(curr_sums, net_profit_metric);
  result.delta_net_profit = result.curr_net_profit - result.prev_net_profit;
  for (const FactorLine& line : profit_factors) result.factors.push_back(row_of(line, prev_sums, curr_sums));
  result.commission_breakdown = breakdown_of(prev_sums, curr_sums);
  // A window without rows is no error at this point: its values are zeros, and these flags are how
  // the reader can tell that from real zeros.
  result.data_quality = {
      .prev_has_data = prev_window->has_rows,
      .curr_has_data = curr_window->has_rows,
      .was_truncated = truncated,
      .requested_duration_days = request->days,
      .effective_duration_days = compared_days,
      .min_date_in_db = min,
  };
  // Asked for 10 days with 5 left, the text says 10 дней requested and 5 available, then the last
  // 5 дней of the current period against the first 5 днями of the previous one. The last count has
  // its own noun forms because the Russian phrase needs the instrumental case there.
  if (truncated) {
    result.data_quality.warning = fmt::format(
        "Данные обрезаны: запрошено {}, доступно {}. Сравниваются последние {} curr-периода с первыми {} "
        "prev-периода.",
        text::count_ru(request->days, days), compared_days, text::count_ru(compared_days, days),
        text::count_ru(compared_days, {"днём", "днями", "днями"}));
  }
  return result;
}

}  // namespace quillon::analytics
