/*
 * Turns the stored tax constants into the tax on a day's amount or on one product record. The
 * constructor seeds a running revenue in the threshold regime, add_records extends it day by day,
 * and the tax methods look the day up in the maps that add_records fills. A day's records
 * therefore have to be fed before its tax is asked for.
 */
#include "app/analytics/pnl/pnl_tax.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace quillon::analytics {

double get_tax_setting(sqlite::Connection& connection, std::string_view key) {
  return get_constant_value(connection, key).value_or(0.0);
}

// NaN is tested first because it passes through clamp, and the clamp comes before the cast because
// converting a double outside the 32-bit range is undefined. 2.9 gives 2 and -0.5 gives 0.
std::int32_t whole_setting(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), low, high));
}

TaxSettings read_tax_settings(sqlite::Connection& connection) {
  TaxSettings settings;
  switch (whole_setting(get_tax_setting(connection, "tax_mode"))) {
    case 1: settings.mode = TaxMode::profit; break;
    case 2: settings.mode = TaxMode::threshold; break;
    // A constant that is absent reads as 0 and lands here, as does any whole number but 1 and 2.
    default: settings.mode = TaxMode::revenue; break;
  }
  settings.rate = get_tax_setting(connection, "Налог") / 100.0;
  settings.threshold = get_tax_setting(connection, "tax_threshold");
  settings.rate_before = get_tax_setting(connection, "tax_rate_before") / 100.0;
  settings.rate_after = get_tax_setting(connection, "tax_rate_after") / 100.0;
  settings.initial_revenue = get_tax_setting(connection, "tax_initial_revenue");
  settings.accurate_transition = whole_setting(get_tax_setting(connection, "tax_accurate_transition")) == 1;
  return settings;
}

PnlTax::PnlTax(TaxSettings settings, sqlite::Connection& connection, std::string_view date_from)
    : settings_(settings), year_(date_from.substr(0, 4)) {
  if (settings_.mode != TaxMode::threshold) return;
  const std::string year_start = year_ + "-01-01";
  double year_to_date = 0;
  if (date_from > year_start) {
    year_to_date = sum_realization_revenue(connection, year_start, date_from).value_or(0.0);
  }
  const auto first_day = first_realization_day(connection);
  // A failed read puts the starting revenue in the run's first year; a read that finds no stored
  // day leaves a year that no dated day matches, so it is not added.
  initial_revenue_year_ = !first_day ? year_ : first_day->value_or(std::string()).substr(0, 4);
  running_ = year_start_revenue(year_) + year_to_date;
}

double PnlTax::year_start_revenue(std::string_view year) const {
  return year == initial_revenue_year_ ? settings_.initial_revenue : 0.0;
}

void PnlTax::add_records(std::span<const PnlSourceRow> records) {
  std::map<std::string, double> by_day;  // ascending, for the running total
  for (const PnlSourceRow& record : records) by_day[record.op_date] += record.ra_sales - record.ra_returns;
  for (const auto& [day, realization] : by_day) {
    // Skipping a known day keeps it from being added to the running revenue twice, so its first
    // feed must hold all its records.
    if (daily_realization_.contains(day)) continue;
    if (const std::string_view year = std::string_view(day).substr(0, 4); year != year_) {
      // A new year of the run: its revenue so far is that of the days fed since its 1 January.
      if (!year_.empty()) running_ = year_start_revenue(year);
      year_ = year;
    }
    running_ += realization;
    daily_realization_[day] = realization;
    cumulative_[day] = running_;
  }
}

double PnlTax::compute_tax(const std::string& day, double amount, double expenses) const {
  switch (settings_.mode) {
    case TaxMode::profit:
      return std::max(amount - expenses, 0.0) * settings_.rate;
    case TaxMode::revenue:
      return amount * settings_.rate;
    case TaxMode::threshold:
      break;
  }
  // A day that was never fed counts as 0 and is taxed at the rate before the threshold.
  const auto found = cumulative_.find(day);
  const double cumulative = found == cumulative_.end() ? 0.0 : found->second;
  const double threshold = settings_.threshold;
  if (threshold <= 0 || cumulative <= threshold) return amount * settings_.rate_before;
  if (!settings_.accurate_transition) return amount * settings_.rate_after;
  // This holds when the amount is the day's whole realization. With a threshold of 1000, a
  // cumulative 1200 and an amount of 500, the day began at 700, so 300 is taxed at the first rate
  // and 200, less expenses, at the second.
  const double previous = cumulative - amount;
  if (previous >= threshold) return std::max(amount - expenses, 0.0) * settings_.rate_after;
  const double below = std::min(amount, std::max(threshold - previous, 0.0));
  return below * settings_.rate_before + std::max(amount - below - expenses, 0.0) * settings_.rate_after;
}

double PnlTax::record_tax(const std::string& day, double ra, double p, double c, double l, double a) const {
  // Expenses include ra - p, so the taxed base comes to p - c - l - a: 1000, 800, 300, 100 and 50
  // give expenses of 650 and a base of 350. Each record is floored at 0 by itself.
  if (settings_.mode == TaxMode::profit) return compute_tax(day, ra, (ra - p) + c + l + a);
  // The threshold applies to the day's total; each record with positive realization carries its
  // share. Records at or below zero carry none, so on such a day the shares exceed the whole.
  if (ra <= 0) return 0;
  const auto found = daily_realization_.find(day);
  // The floor of 0.01 keeps the division defined when returns cancel or outweigh the day's sales.
  const double day_total = std::max(found == daily_realization_.end() ? 0.0 : found->second, 0.01);
  return compute_tax(day, day_total, 0) * (ra / day_total);
}

}  // namespace quillon::analytics
