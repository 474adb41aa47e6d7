#include "app/analytics/store/stock_planning.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/json/json.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

// Each constant has its own statement, as it is read: a failure gives the default.
double constant_or(sqlite::Connection& connection, std::string_view sql, double fallback) {
  auto value = connection.query_one(sql, {}, sqlite::first_column<double>);
  return value ? *value : fallback;
}

// The snapshot's 13 stored columns; the computed fields start at 0, the rate absent.
constexpr std::string_view stored_columns =
    "date, nm_id, product_name, subject_name, brand_name, vendor_code, stock_count, stock_sum, orders_count, "
    "orders_sum, buyout_count, buyout_sum, buyout_percent, 0.0, 0.0, 0.0, 0.0, NULL, 0.0, 0.0";

template <class T>
std::string json_list(const std::vector<T>& values) {
  auto text = json::write(values);
  return text ? *text : "[]";
}

// What a window is summed from: one entry per product and day.
struct DayEntry {
  std::string date;
  double first = 0;   // the day's not-cancelled orders, or its bought-out units
  double second = 0;  // its ordered units
};
using EntriesByProduct = std::map<std::int64_t, std::vector<DayEntry>>;

// The window of each snapshot day: from 30 days before it (SQLite's date(), absent for a text
// that is no date) to the day itself, both compared as texts.
struct Windows {
  std::map<std::string, std::optional<std::string>> first_day_of;
  std::optional<std::string> earliest;
  std::string latest;
};

std::expected<Windows, sqlite::Error> windows_of(sqlite::Connection& connection, const std::vector<StockPlanRow>& rows) {
  std::vector<std::string> days;
  for (const StockPlanRow& row : rows) {
    if (days.empty() || days.back() != row.date) days.push_back(row.date);
  }
  std::ranges::sort(days);
  days.erase(std::unique(days.begin(), days.end()), days.end());
  const std::string listed = json_list(days);
  Windows windows;
  auto visited = connection.visit_rows(
      "SELECT value, date(value, '-30 days') FROM json_each(?1)", {std::string_view(listed)},
      [](const sqlite::Row& row) -> std::expected<std::pair<std::string, std::optional<std::string>>, sqlite::Error> {
        auto day = row.get<std::string>(0);
        if (!day) return std::unexpected(day.error());
        auto first = row.get<std::optional<std::string>>(1);
        if (!first) return std::unexpected(first.error());
        return std::pair{std::move(*day), std::move(*first)};
      },
      [&](std::pair<std::string, std::optional<std::string>> day) {
        if (day.second && (!windows.earliest || *day.second < *windows.earliest)) windows.earliest = day.second;
        windows.latest = std::max(windows.latest, day.first);
        windows.first_day_of.emplace(std::move(day.first), std::move(day.second));
      });
  if (!visited) return std::unexpected(visited.error());
  return windows;
}

// The per-product days of `sql` (product, day, two figures, ordered by product and day; `{}` where
// the products are named) between the windows' earliest and latest days, of `products` only when
// given (a JSON list of ids, `column` naming the product).
std::expected<EntriesByProduct, sqlite::Error> day_entries(sqlite::Connection& connection, std::string_view sql,
                                                          std::string_view column, const Windows& windows,
                                                          const std::optional<std::string>& products) {
  EntriesByProduct entries;
  if (!windows.earliest) return entries;
  const std::string named =
      products ? fmt::format(" AND {} IN (SELECT value FROM json_each(?3))", column) : std::string();
  std::vector<sqlite::Param> params{std::string_view(*windows.earliest), std::string_view(windows.latest)};
  if (products) params.emplace_back(std::string_view(*products));
  auto visited = connection.visit_rows(
      fmt::format(fmt::runtime(sql), named), std::span<const sqlite::Param>(params),
      [](const sqlite::Row& row) -> std::expected<std::pair<std::int64_t, DayEntry>, sqlite::Error> {
        auto product = row.get<std::int64_t>(0);
        if (!product) return std::unexpected(product.error());
        auto date = row.get<std::string>(1);
        if (!date) return std::unexpected(date.error());
        auto first = row.get<double>(2);
        if (!first) return std::unexpected(first.error());
        auto second = row.get<double>(3);
        if (!second) return std::unexpected(second.error());
        return std::pair{*product, DayEntry{std::move(*date), *first, *second}};
      },
      [&](std::pair<std::int64_t, DayEntry> entry) { entries[entry.first].push_back(std::move(entry.second)); });
  if (!visited) return std::unexpected(visited.error());
  return entries;
}

// Below this many products a read names them, so that it reads only theirs.
constexpr std::size_t fewest_products_read_whole = 200;

// The not-cancelled orders of each product and day, as the orders' covering index of kept orders
// holds them.
constexpr std::string_view order_days_sql =
    "SELECT nm_id, date, count(*), 0 FROM orders WHERE is_cancel = 0 AND date >= ?1 AND date <= ?2{} "
    "GROUP BY nm_id, date ORDER BY nm_id, date";

// The bought-out and ordered units of each product and day (one row of each a day), through the
// partial index of the two metrics.
constexpr std::string_view unit_days_sql =
    "SELECT product_id, date, SUM(CASE WHEN metric = 'выкупы_шт' THEN value ELSE 0 END), "
    "SUM(CASE WHEN metric = 'заказы_шт' THEN value ELSE 0 END) FROM normalized_metrics "
    "WHERE metric IN ('выкупы_шт', 'заказы_шт') AND date >= ?1 AND date <= ?2{} "
    "GROUP BY product_id, date ORDER BY product_id, date";

// The entries of a product whose day lies in [first, last], in day order.
std::span<const DayEntry> in_window(const EntriesByProduct& entries, std::int64_t product, const std::string& first,
                                    const std::string& last) {
  const auto found = entries.find(product);
  if (found == entries.end()) return {};
  const std::vector<DayEntry>& days = found->second;
  const auto begin = std::ranges::lower_bound(days, first, {}, &DayEntry::date);
  const auto end = std::ranges::upper_bound(begin, days.end(), last, {}, &DayEntry::date);
  return {begin, end};
}

// Below this many orders in the window the product's own buyout rate is not trusted.
constexpr double fewest_orders_for_own_rate = 5;

// The plan of a row whose window held `orders_for_30d` orders and the buyout rate `rate_30d`.
void plan(StockPlanRow& row, double orders_for_30d, std::optional<double> rate_30d, const PlanningConstants& constants) {
  const double lead = constants.logistics_leadtime_days;
  const double horizon = constants.planning_horizon_days;

  const double d = orders_for_30d / 30;
  double rate = 1;
  row.buyout_rate_30d.reset();
  if (rate_30d && orders_for_30d >= fewest_orders_for_own_rate) {
    rate = std::clamp(*rate_30d, 0.0, 1.0);
    row.buyout_rate_30d = rate;
  }
  row.orders_per_day = d;
  row.days_left = d > 0 ? static_cast<double>(row.stock_count) / d : 9999;
  row.days_till_order = row.days_left - lead;
  // During the first `returning` days of the span every order counts as demand: returned units
  // are not yet back on sale. For the rest only the bought-out share does.
  const double returning = std::min(std::max(horizon + lead, 0.0), std::max(constants.return_processing_days, 0.0));
  row.supply_plan =
      std::max(0.0, (horizon + lead - returning) * rate * d + d * returning - static_cast<double>(row.stock_count));
  row.adjusted_orders_per_day = rate * d;
  row.return_processing_days = constants.return_processing_days;
}

}  // namespace

PlanningConstants read_planning_constants(sqlite::Connection& connection) {
  const PlanningConstants defaults;
  return PlanningConstants{
      constant_or(connection, "SELECT value FROM global_constants WHERE key = 'logistics_leadtime_days'",
                  defaults.logistics_leadtime_days),
      constant_or(connection, "SELECT value FROM global_constants WHERE key = 'planning_horizon_days'",
                  defaults.planning_horizon_days),
      constant_or(connection, "SELECT value FROM global_constants WHERE key = 'return_processing_days'",
                  defaults.return_processing_days),
  };
}

// The windows are summed here from one read of the orders' days and one of the units' days: a
// statement per row would read 31 days of every product's orders and metrics again for each.
std::expected<void, sqlite::Error> plan_stock_rows(sqlite::Connection& connection, std::vector<StockPlanRow>& rows) {
  const PlanningConstants constants = read_planning_constants(connection);
  if (rows.empty()) return {};
  auto windows = windows_of(connection, rows);
  if (!windows) return std::unexpected(windows.error());
  std::vector<std::int64_t> ids;
  for (const StockPlanRow& row : rows) ids.push_back(row.nm_id);
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::optional<std::string> products;
  if (ids.size() < fewest_products_read_whole) products = json_list(ids);
  auto orders = day_entries(connection, order_days_sql, "nm_id", *windows, products);
  if (!orders) return std::unexpected(orders.error());
  auto units = day_entries(connection, unit_days_sql, "product_id", *windows, products);
  if (!units) return std::unexpected(units.error());
  for (StockPlanRow& row : rows) {
    const std::optional<std::string>& first = windows->first_day_of.at(row.date);
    double orders_for_30d = 0;
    std::optional<double> rate_30d;
    if (first) {
      for (const DayEntry& day : in_window(*orders, row.nm_id, *first, row.date)) orders_for_30d += day.first;
      const auto unit_days = in_window(*units, row.nm_id, *first, row.date);
      double bought = 0;
      double ordered = 0;
      for (const DayEntry& day : unit_days) {
        bought += day.first;
        ordered += day.second;
      }
      if (!unit_days.empty() && ordered != 0) rate_30d = bought / ordered;
    }
    plan(row, orders_for_30d, rate_30d, constants);
  }
  return {};
}

std::expected<std::vector<StockPlanRow>, sqlite::Error> list_stocks_products_with_rates(
    sqlite::Connection& connection, std::string_view date_from, std::string_view date_to) {
  auto rows = connection.query_rows(
      fmt::format("SELECT {} FROM stocks_products WHERE date >= ?1 AND date <= ?2 ORDER BY date, nm_id", stored_columns),
      {date_from, date_to}, sqlite::read_record<StockPlanRow>);
  if (!rows) return rows;
  if (auto planned = plan_stock_rows(connection, *rows); !planned) return std::unexpected(planned.error());
  return rows;
}

std::expected<std::vector<StockPlanRow>, sqlite::Error> list_stocks_products_with_rates(
    db::Database& database, std::string_view date_from, std::string_view date_to) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return list_stocks_products_with_rates(connection, date_from, date_to);
  });
}

}  // namespace quillon::analytics
