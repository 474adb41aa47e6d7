#pragma once
// The tax of the profit-and-loss rows: three regimes chosen by the merchant's constants (revenue,
// profit, and two rates split by a yearly revenue threshold), prepared once per run and asked once
// per day × product record. Nothing here fails: an unreadable setting, and a year-to-date revenue
// that cannot be read, count as 0.
//
// The threshold is a yearly one: the running revenue starts from the year's revenue before the run's
// first day, and again from 0 at each 1 January the run goes on into (a run covers its later years
// from their first day). "tax_initial_revenue" is revenue earned before the stored data begin, so it
// counts in the year of the first stored day only, whichever days a run covers: a sync, a partial
// rebuild, a recompute and a whole rebuild give every day the same running revenue.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/analytics/pnl/pnl_aggregate.h"
#include "core/sqlite/connection.h"

namespace quillon::analytics {

enum class TaxMode { revenue, profit, threshold };

struct TaxSettings {
  TaxMode mode = TaxMode::revenue;
  double rate = 0;         // fractions, the constants hold percent
  double threshold = 0;    // roubles of the year
  double rate_before = 0;
  double rate_after = 0;
  double initial_revenue = 0;  // the revenue of the first stored day's year before that day
  bool accurate_transition = false;
};

// The constant's value on a locked connection; 0 for no row, a value that is no number, or a failure.
double get_tax_setting(sqlite::Connection& connection, std::string_view key);

// A whole-number setting: truncated toward zero and held to the 32-bit range; NaN is 0.
std::int32_t whole_setting(double value);

// The seven settings, read in their fixed order.
TaxSettings read_tax_settings(sqlite::Connection& connection);

class PnlTax {
 public:
  // The threshold regime reads the year's revenue before `date_from` (its first four characters
  // name the year) and the first stored day on the connection, whose lock the caller holds; a
  // first day that cannot be read counts the starting revenue in the run's first year.
  PnlTax(TaxSettings settings, sqlite::Connection& connection, std::string_view date_from);

  // Adds the days of `records` to the running revenue of their year: a run feeds its records piece
  // by piece in day order, each piece's days after the earlier pieces', before it asks for their
  // tax. A day fed again (read anew for a later batch of its products) keeps the figures it was
  // first fed with.
  void add_records(std::span<const PnlSourceRow> records);

  // The tax on `amount` of `day` with deductible `expenses`.
  double compute_tax(const std::string& day, double amount, double expenses) const;

  // The tax of one record: realization RA, amount to pay P, cost C, logistics L, ad spend A.
  double record_tax(const std::string& day, double ra, double p, double c, double l, double a) const;

 private:
  TaxSettings settings_;
  std::unordered_map<std::string, double> daily_realization_;
  std::unordered_map<std::string, double> cumulative_;  // of the day's year, the day itself included
  std::string year_;                                     // of the last day fed, or of the run's first day
  std::string initial_revenue_year_;                     // the year "tax_initial_revenue" counts in
  double running_ = 0;

  // What the year's revenue starts from at its 1 January.
  double year_start_revenue(std::string_view year) const;
};

}  // namespace quillon::analytics
