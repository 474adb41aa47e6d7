#include "app/promotions/promo_lookups.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/sqlite/row.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"

namespace quillon::promotions {
namespace {

constexpr std::int64_t seconds_per_day = 86'400;
constexpr double fallback_commission_pct = 22.0;

std::string utc_date_days_ago(int days) {
  const auto at = time::active_clock().now().utc - std::chrono::seconds(seconds_per_day * days);
  return time::format_pattern(at, "%Y-%m-%d");
}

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
  if (std::isnan(stored)) return 0;
  const double clamped = std::clamp(std::trunc(stored), double(std::numeric_limits<std::int32_t>::min()),
                                    double(std::numeric_limits<std::int32_t>::max()));
  const auto mode = static_cast<std::int32_t>(clamped);
  return mode == 1 || mode == 2 ? mode : 0;
}

double positive_or(double value, double fallback) { return value > 0 ? value : fallback; }

}  // namespace

PromoCostInputs load_promo_cost_settings(db::Database& database) {
  auto settings = database.with_connection([](sqlite::Connection& connection)
                                               -> std::expected<PromoCostInputs, sqlite::Error> {
    PromoCostInputs inputs;
    inputs.tax_mode = tax_mode_of(read_constant_or_zero(connection, "tax_mode"));
    const double before = read_constant_or_zero(connection, "tax_rate_before");
    inputs.tax_rate_before =
        before > 0 ? before / 100.0 : positive_or(read_constant_or_zero(connection, "Налог") / 100.0, 0.06);
    inputs.tax_rate_after = positive_or(read_constant_or_zero(connection, "tax_rate_after") / 100.0, 0.15);
    inputs.logistics_per_unit = read_constant_or_zero(connection, "logistics_per_unit");
    inputs.storage_per_unit_per_month = read_constant_or_zero(connection, "storage_per_unit_per_month");
    inputs.avg_days_in_stock = positive_or(read_constant_or_zero(connection, "avg_days_in_stock"), 30.0);
    inputs.acceptance_per_unit = read_constant_or_zero(connection, "acceptance_per_unit");
    return inputs;
  });
  return settings.value_or(PromoCostInputs{});
}

std::optional<double> cost_price_at_date(db::Database& database, std::int64_t nm_id) {
  const std::string today = utc_date_days_ago(0);
  auto cost = database.with_connection([&](sqlite::Connection& connection)
                                           -> std::expected<std::optional<double>, sqlite::Error> {
    auto statement = connection.prepare(
        "SELECT date, value FROM product_attributes WHERE nm_id = ?1 AND attribute_key = 'cost_price' "
        "ORDER BY date ASC");
    if (!statement || !statement->bind({nm_id})) return std::optional<double>{};
    std::optional<double> earliest;
    std::optional<double> valid_today;
    while (true) {
      auto stepped = statement->step();
      if (!stepped || !*stepped) break;
      auto date = statement->row().get<std::string>(0);
      auto value = statement->row().get<double>(1);
      if (!date || !value) continue;
      if (!earliest) earliest = *value;
      if (*date <= today) valid_today = *value;
    }
    return valid_today ? valid_today : earliest;
  });
  return cost.value_or(std::nullopt);
}

double commission_pct_for_sku(db::Database& database, std::int64_t nm_id, int days) {
  const std::string since = utc_date_days_ago(days);
  auto commission = database.with_connection([&](sqlite::Connection& connection)
                                                 -> std::expected<double, sqlite::Error> {
    auto sums = connection.query_one(
        "SELECT COALESCE(SUM(retail_price_withdisc_rub - ppvz_for_pay), 0.0), "
        "COALESCE(SUM(retail_price_withdisc_rub), 0.0) FROM financial_reports "
        "WHERE nm_id = ?1 AND substr(rr_dt, 1, 10) >= ?2 AND doc_type_name LIKE 'Продажа%' AND report_type = 1",
        {nm_id, since}, [](const sqlite::Row& row) -> std::expected<std::pair<double, double>, sqlite::Error> {
          auto commission = row.get<double>(0);
          auto realization = row.get<double>(1);
          if (!commission) return std::unexpected(commission.error());
          if (!realization) return std::unexpected(realization.error());
          return std::pair{*commission, *realization};
        });
    if (sums && sums->second > 0.01) return std::max(sums->first / sums->second * 100.0, 0.0);
    return read_constant(connection, "default_commission_pct").value_or(fallback_commission_pct);
  });
  return commission.value_or(fallback_commission_pct);
}

AbcClass abc_class_of_sku(db::Database& database, std::int64_t nm_id) {
  auto value = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(
        "SELECT value FROM product_attributes WHERE nm_id = ?1 AND attribute_key = 'abc_class' "
        "ORDER BY date DESC LIMIT 1",
        {nm_id}, sqlite::first_column<std::string>);
  });
  if (!value || value->empty()) return AbcClass::none;
  std::string_view text = value->front();
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return AbcClass::none;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text == "A" || text == "a") return AbcClass::a;
  if (text == "B" || text == "b") return AbcClass::b;
  if (text == "C" || text == "c") return AbcClass::c;
  return AbcClass::none;
}

std::int64_t orders_since_for_sku(db::Database& database, std::int64_t nm_id) {
  const std::string since = utc_date_days_ago(30);
  auto count = database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_one("SELECT COUNT(*) FROM orders WHERE nm_id = ?1 AND substr(date, 1, 10) >= ?2",
                                {nm_id, since}, sqlite::first_column<std::int64_t>);
  });
  return count.value_or(0);
}

}  // namespace quillon::promotions
