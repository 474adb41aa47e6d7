/*
 * Reads the inputs of the profitability analysis from SQLite and turns every failure into a usable
 * value, so callers have no error to handle. Settings come from key and value constants,
 * percentages becoming fractions. The product lookups share one helper that takes the connection
 * once, prepares one statement and runs it for each id, returning answers in the order of the ids.
 * The versions for a single product pass a list of one to the list versions, so both follow the
 * same rules.
 */
#include "app/promotions/promo_lookups.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/sqlite/row.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"

namespace quillon::promotions {
namespace {

constexpr std::int64_t seconds_per_day = 86'400;
constexpr double fallback_commission_pct = 22.0;

// The year-first, zero-padded form makes plain text comparison follow the calendar, which the SQL
// filters and the cost price scan rely on. The day is the UTC one.
std::string utc_date_days_ago(int days) {
  const auto at = time::active_clock().now().utc - std::chrono::seconds(seconds_per_day * days);
  return time::format_pattern(at, "%Y-%m-%d");
}

// A failed query and an absent key both give none, which lets a caller tell them from a stored 0.
std::optional<double> read_constant(sqlite::Connection& connection, std::string_view key) {
  auto values = connection.query_rows("SELECT value FROM global_constants WHERE key = ?1 LIMIT 1", {key},
                                      sqlite::first_column<double>);
  if (!values || values->empty()) return std::nullopt;
  return values->front();
}

double read_constant_or_zero(sqlite::Connection& connection, std::string_view key) {
  return read_constant(connection, key).value_or(0.0);
}

// Truncated toward zero into 32 bits (clamped; not-a-number is 0); only 1 and 2 are modes of their own.
int tax_mode_of(double stored) {
  // Not-a-number has to leave before the cast below, because converting it to an integer is
  // undefined.
  if (std::isnan(stored)) return 0;
  // Clamping comes before the cast for the same reason: a double outside the 32-bit range has no
  // defined conversion. A stored 1.9 becomes mode 1, and 3 falls back to 0.
  const double clamped = std::clamp(std::trunc(stored), double(std::numeric_limits<std::int32_t>::min()),
                                    double(std::numeric_limits<std::int32_t>::max()));
  const auto mode = static_cast<std::int32_t>(clamped);
  return mode == 1 || mode == 2 ? mode : 0;
}

// Zero, negative values and not-a-number all fail the comparison and give the fallback.
double positive_or(double value, double fallback) { return value > 0 ? value : fallback; }

// `lookup` of every id in turn, under one lock and with `sql` compiled once; `fallback` for every
// id when the lock is refused. A lookup that takes a statement pointer is also called when `sql`
// does not compile (with none); one that takes a statement answers `fallback` then.
template <class Value, class Lookup>
std::vector<Value> for_each_sku(db::Database& database, std::span<const std::int64_t> nm_ids, std::string_view sql,
                                const Value& fallback, Lookup&& lookup) {
  // Decided at compile time from the lookup's signature, so a lookup opts into running without a
  // statement just by taking a pointer.
  constexpr bool takes_missing = std::is_invocable_v<Lookup&, sqlite::Connection&, sqlite::Statement*, std::int64_t>;
  auto values = database.with_connection([&](sqlite::Connection& connection)
                                             -> std::expected<std::vector<Value>, sqlite::Error> {
    // A failed prepare is not returned as an error: the loop still runs, so each id gets an
    // answer.
    auto statement = connection.prepare(sql);
    std::vector<Value> found;
    found.reserve(nm_ids.size());
    for (const std::int64_t nm_id : nm_ids) {
      if constexpr (takes_missing) {
        found.push_back(lookup(connection, statement ? &*statement : nullptr, nm_id));
      } else {
        found.push_back(statement ? Value(lookup(connection, *statement, nm_id)) : fallback);
      }
    }
    return found;
  });
  // Both outcomes hold exactly one value per id, which the single-product versions need for their
  // front().
  return values ? std::move(*values) : std::vector<Value>(nm_ids.size(), fallback);
}

// The first column of the statement's first row; none without a row or with a value of another kind.
template <class T>
std::optional<T> single_value(sqlite::Statement& statement, sqlite::Params params) {
  if (!statement.bind(params)) return std::nullopt;
  auto stepped = statement.step();
  // Two different cases end here: the step failed, or it succeeded and found no row.
  if (!stepped || !*stepped) return std::nullopt;
  auto value = statement.row().get<T>(0);
  return value ? std::optional<T>(std::move(*value)) : std::nullopt;
}

// The sums of (retail − paid out) and of retail of one product's sales since `since`.
std::optional<std::pair<double, double>> sales_sums(sqlite::Statement& statement, std::int64_t nm_id,
                                                    const std::string& since) {
  if (!statement.bind({nm_id, since})) return std::nullopt;
  auto stepped = statement.step();
  if (!stepped || !*stepped) return std::nullopt;
  auto commission = statement.row().get<double>(0);
  auto realization = statement.row().get<double>(1);
  // The query that feeds this sums without grouping and replaces null sums by 0.0, so a product
  // without sales arrives as two zeros, not as none.
  if (!commission || !realization) return std::nullopt;
  return std::pair{*commission, *realization};
}

// A stored class, trimmed; A, B or C in either case, else none.
AbcClass abc_class_of(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return AbcClass::none;
  // The search from the end cannot come back empty, as a character other than whitespace was found
  // above. " b\n" is cut to "b" and gives class b, while "AB" matches nothing.
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text == "A" || text == "a") return AbcClass::a;
  if (text == "B" || text == "b") return AbcClass::b;
  if (text == "C" || text == "c") return AbcClass::c;
  return AbcClass::none;
}

}  // namespace

PromoCostInputs load_promo_cost_settings(db::Database& database) {
  auto settings = database.with_connection([](sqlite::Connection& connection)
                                               -> std::expected<PromoCostInputs, sqlite::Error> {
    PromoCostInputs inputs;
    inputs.tax_mode = tax_mode_of(read_constant_or_zero(connection, "tax_mode"));
    const double before = read_constant_or_zero(connection, "tax_rate_before");
    // Rates are stored in percent and used as fractions. The older-style key "Налог" is asked only
    // when tax_rate_before is not positive: 0 there and 7 under "Налог" give 0.07, and with
    // neither positive the rate is 0.06. A stored 0 therefore means "not set", not "no tax".
    inputs.tax_rate_before =
        before > 0 ? before / 100.0 : positive_or(read_constant_or_zero(connection, "Налог") / 100.0, 0.06);
    inputs.tax_rate_after = positive_or(read_constant_or_zero(connection, "tax_rate_after") / 100.0, 0.15);
    inputs.logistics_per_unit = read_constant_or_zero(connection, "logistics_per_unit");
    inputs.storage_per_unit_per_month = read_constant_or_zero(connection, "storage_per_unit_per_month");
    // Zero days would drop the storage cost altogether, so it is read as 30. The logistics,
    // storage and acceptance amounts are taken as stored, with 0 when absent.
    inputs.avg_days_in_stock = positive_or(read_constant_or_zero(connection, "avg_days_in_stock"), 30.0);
    inputs.acceptance_per_unit = read_constant_or_zero(connection, "acceptance_per_unit");
    return inputs;
  });
  // When the connection is refused, the member defaults of PromoCostInputs serve as the settings.
  return settings.value_or(PromoCostInputs{});
}

std::optional<double> cost_price_at_date(db::Database& database, std::int64_t nm_id) {
  // The span points at the parameter itself, which outlives the call, and front() is copied into
  // the return value.
  return cost_prices_at_date(database, {&nm_id, 1}).front();
}

std::vector<std::optional<double>> cost_prices_at_date(db::Database& database, std::span<const std::int64_t> nm_ids) {
  // Taken once, so that a run across midnight judges all the products by the same day.
  const std::string today = utc_date_days_ago(0);
  return for_each_sku<std::optional<double>>(
      database, nm_ids,
      "SELECT date, value FROM product_attributes WHERE nm_id = ?1 AND attribute_key = 'cost_price' ORDER BY date ASC",
      std::nullopt, [&](sqlite::Connection&, sqlite::Statement& statement, std::int64_t nm_id) -> std::optional<double> {
        if (!statement.bind({nm_id})) return std::nullopt;
        std::optional<double> earliest;
        std::optional<double> valid_today;
        while (true) {
          auto stepped = statement.step();
          // A failing step ends the scan like the last row does, and what was found so far still
          // counts.
          if (!stepped || !*stepped) break;
          auto date = statement.row().get<std::string>(0);
          auto value = statement.row().get<double>(1);
          // A row whose date or value cannot be read as its type is passed over, and the scan goes
          // on.
          if (!date || !value) continue;
          if (!earliest) earliest = *value;
          // Rows come in ascending date order, so each match replaces an earlier one. With 100
          // from 2024-01-01, 120 from 2024-03-01 and 130 from 2024-06-01, 2024-04-15 gets 120; a
          // day before January matches none and gets the earliest, 100.
          if (*date <= today) valid_today = *value;
        }
        return valid_today ? valid_today : earliest;
      });
}

double commission_pct_for_sku(db::Database& database, std::int64_t nm_id, int days) {
  return commission_pcts_for_skus(database, {&nm_id, 1}, days).front();
}

std::vector<double> commission_pcts_for_skus(db::Database& database, std::span<const std::int64_t> nm_ids, int days) {
  // The start day itself is included, as the query compares with >=.
  const std::string since = utc_date_days_ago(days);
  std::optional<double> without_sales;  // the constant, read once when first needed
  return for_each_sku<double>(
      database, nm_ids,
      "SELECT COALESCE(SUM(retail_price_withdisc_rub - ppvz_for_pay), 0.0), "
      "COALESCE(SUM(retail_price_withdisc_rub), 0.0) FROM financial_reports "
      "WHERE nm_id = ?1 AND substr(rr_dt, 1, 10) >= ?2 AND doc_type_name LIKE 'Продажа%' AND report_type = 1",
      fallback_commission_pct,
      [&](sqlite::Connection& connection, sqlite::Statement* statement, std::int64_t nm_id) {
        // Retail of 0.01 or less counts as no sales, which keeps the division away from zero.
        // Retail 10000 with 2300 withheld gives 23 %; a payout above retail would be negative and
        // is raised to 0. Without a compiled statement the product goes on to the constant below.
        if (auto sums = statement ? sales_sums(*statement, nm_id, since) : std::nullopt; sums && sums->second > 0.01) {
          return std::max(sums->first / sums->second * 100.0, 0.0);
        }
        if (!without_sales) {
          // Kept for the remaining products of this call, so the constant is queried at most once
          // however many lack sales.
          without_sales = read_constant(connection, "default_commission_pct").value_or(fallback_commission_pct);
        }
        return *without_sales;
      });
}

AbcClass abc_class_of_sku(db::Database& database, std::int64_t nm_id) {
  return abc_classes_of_skus(database, {&nm_id, 1}).front();
}

std::vector<AbcClass> abc_classes_of_skus(db::Database& database, std::span<const std::int64_t> nm_ids) {
  return for_each_sku<AbcClass>(
      database, nm_ids,
      "SELECT value FROM product_attributes WHERE nm_id = ?1 AND attribute_key = 'abc_class' "
      "ORDER BY date DESC LIMIT 1",
      AbcClass::none, [](sqlite::Connection&, sqlite::Statement& statement, std::int64_t nm_id) {
        // Only the newest row is looked at: if its text is not a known class the answer is none,
        // even when an older row holds one.
        auto value = single_value<std::string>(statement, {nm_id});
        return value ? abc_class_of(*value) : AbcClass::none;
      });
}

std::int64_t orders_since_for_sku(db::Database& database, std::int64_t nm_id) {
  return orders_since_for_skus(database, {&nm_id, 1}).front();
}

std::vector<std::int64_t> orders_since_for_skus(db::Database& database, std::span<const std::int64_t> nm_ids) {
  const std::string since = utc_date_days_ago(30);
  return for_each_sku<std::int64_t>(
      database, nm_ids, "SELECT COUNT(*) FROM orders WHERE nm_id = ?1 AND substr(date, 1, 10) >= ?2", 0,
      [&](sqlite::Connection&, sqlite::Statement& statement, std::int64_t nm_id) {
        // A failed read counts as 0 orders and cannot be told from a product nobody ordered.
        return single_value<std::int64_t>(statement, {nm_id, since}).value_or(0);
      });
}

}  // namespace quillon::promotions
