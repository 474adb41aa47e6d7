/*
 * Proposes a cash reserve from how much monthly outflows vary. `suggest_reserve` adds the rows up
 * per calendar month, sorts the totals and asks `percentile_interpolated` for the median and the
 * 75th percentile; the difference is the reserve. With too few months the amounts stay zero and
 * `basis` says why.
 */
#include "app/cash_bridge/reserve.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "app/cash_bridge/forecast.h"
#include "app/cash_bridge/money.h"
#include "core/json/record.h"

namespace quillon::cash_bridge {
namespace {
// Counts calendar months holding at least one outflow; the message below prints this value too.
constexpr std::uint64_t months_needed = 3;
}  // namespace

const json::RecordTable& ReserveSuggestion::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"ReserveSuggestion", {
      field<&ReserveSuggestion::reserve_kopecks>("reserve_kopecks"),
      field<&ReserveSuggestion::months_analyzed>("months_analyzed"),
      field<&ReserveSuggestion::median_monthly_outflow_kopecks>("median_monthly_outflow_kopecks"),
      field<&ReserveSuggestion::heavy_monthly_outflow_kopecks>("heavy_monthly_outflow_kopecks"),
      field<&ReserveSuggestion::basis>("basis"),
  }};
  return table;
}

std::int64_t percentile_interpolated(std::span<const std::int64_t> sorted, double p) {
  if (sorted.empty()) return 0;
  if (sorted.size() == 1) return sorted.front();
  // The fractional position among the sorted values. For {100, 200, 400} and p = 0.75 it is 1.5,
  // halfway between 200 and 400, so the result is 300. Clamping `p` keeps both indexes inside the
  // span.
  const double x = static_cast<double>(sorted.size() - 1) * std::clamp(p, 0.0, 1.0);
  const auto lo = static_cast<std::size_t>(std::floor(x));
  const auto hi = static_cast<std::size_t>(std::ceil(x));
  // An exact hit skips the detour through double, which could not hold every 64-bit value exactly.
  if (lo == hi) return sorted[lo];
  const double low = static_cast<double>(sorted[lo]);
  return round_to_int64(low + (static_cast<double>(sorted[hi]) - low) * (x - static_cast<double>(lo)));
}

ReserveSuggestion suggest_reserve(std::span<const DdsIncomeRow> outflows) {
  // Keyed by year and month, so the same month of two years stays apart. A month without outflows
  // gets no entry and does not pull the percentiles down as a zero.
  std::map<std::chrono::year_month, std::int64_t> monthly;
  for (const auto& row : outflows) {
    const auto date = parse_date_prefix(row.date);
    if (!date) continue;
    const std::int64_t outflow = kopecks_from_rub(std::fabs(row.amount));
    // Must come before `monthly[...]`, which creates the entry: a zero row would otherwise add an
    // empty month to the count.
    if (outflow <= 0) continue;
    const std::chrono::year_month_day day{*date};
    auto& total = monthly[day.year() / day.month()];
    total = saturating_add(total, outflow);
  }
  ReserveSuggestion suggestion;
  suggestion.months_analyzed = monthly.size();
  if (monthly.size() < months_needed) {
    suggestion.basis = fmt::format(
        "Недостаточно истории расходов ({} мес.) — для калибровки нужно ≥ {} полных месяца. Задайте резерв вручную.",
        monthly.size(), months_needed);
    return suggestion;
  }
  std::vector<std::int64_t> totals;
  for (const auto& [month, total] : monthly) totals.push_back(total);
  // The map yields totals by month, while the percentile needs them by size.
  std::ranges::sort(totals);
  const std::int64_t typical = percentile_interpolated(totals, 0.5);
  const std::int64_t heavy = percentile_interpolated(totals, 0.75);
  // Totals of 100, 120 and 200 give typical 120 and heavy 160, so the reserve is 40.
  const std::int64_t spread = saturating_sub(heavy, typical);
  suggestion.reserve_kopecks = std::max<std::int64_t>(spread, 0);
  suggestion.median_monthly_outflow_kopecks = typical;
  suggestion.heavy_monthly_outflow_kopecks = heavy;
  suggestion.basis =
      spread <= 0
          ? fmt::format("Расходы за {} мес. стабильны (тяжёлый месяц ≈ обычному) — всплесков нет, большой резерв не "
                        "требуется.",
                        monthly.size())
          : fmt::format("Из разброса расходов за {} мес.: тяжёлый месяц ≈ {}, обычный ≈ {}. Резерв = разница ≈ {} — "
                        "покрывает всплеск над обычным месяцем.",
                        monthly.size(), format_rub(heavy), format_rub(typical), format_rub(suggestion.reserve_kopecks));
  return suggestion;
}

}  // namespace quillon::cash_bridge
