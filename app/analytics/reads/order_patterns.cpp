#include "app/analytics/reads/order_patterns.h"

#include <array>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::analytics {
namespace {

std::vector<json::Field> slot_figures_fields(auto derived) {
  using namespace json::fields;
  using Derived = decltype(derived);
  return {
      field<&OrderSlotFigures::orders_count, Derived>("orders_count"),
      field<&OrderSlotFigures::revenue, Derived>("revenue"),
  };
}

template <class Row>
std::vector<json::Field> slot_fields(json::Field key) {
  std::vector<json::Field> fields{std::move(key)};
  for (json::Field& field : slot_figures_fields(Row{})) fields.push_back(std::move(field));
  return fields;
}

}  // namespace

const json::RecordTable& OrdersByHourRow::json_table() {
  static const json::RecordTable table{
      "OrdersByHourRow", slot_fields<OrdersByHourRow>(json::fields::field<&OrdersByHourRow::hour>("hour"))};
  return table;
}

const json::RecordTable& OrdersByWeekdayRow::json_table() {
  static const json::RecordTable table{
      "OrdersByWeekdayRow",
      slot_fields<OrdersByWeekdayRow>(json::fields::field<&OrdersByWeekdayRow::weekday>("weekday"))};
  return table;
}

const json::RecordTable& OrdersByDayRow::json_table() {
  static const json::RecordTable table{
      "OrdersByDayRow", slot_fields<OrdersByDayRow>(json::fields::field<&OrdersByDayRow::day>("day"))};
  return table;
}

const json::RecordTable& OrdersDtStats::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"OrdersDtStats", {
      field<&OrdersDtStats::by_hour>("by_hour"),
      field<&OrdersDtStats::by_weekday>("by_weekday"),
      field<&OrdersDtStats::by_day_of_month>("by_day_of_month"),
  }};
  return table;
}

namespace {

// The sale condition is, word for word, the WHERE of the partial index idx_fr_sale_order_day, which
// then serves the period's range from its order-day column alone.
constexpr std::string_view by_hour_sql =
    "SELECT CAST(substr(order_dt, 12, 2) AS INTEGER) AS hour, COUNT(*), COALESCE(SUM(retail_price_withdisc_rub), 0.0) "
    "FROM financial_reports "
    "WHERE length(order_dt) >= 13 AND substr(order_dt, 1, 10) >= ?1 AND substr(order_dt, 1, 10) <= ?2 "
    "AND doc_type_name LIKE 'Продажа%' AND report_type = 1{0} "
    "GROUP BY hour ORDER BY hour";

// A date SQLite cannot read gives a NULL group, which fails the read as a type error.
constexpr std::string_view by_weekday_sql =
    "SELECT CAST(strftime('%w', date) AS INTEGER) AS weekday, COUNT(*), COALESCE(SUM(total_price), 0.0) "
    "FROM orders WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0{0} "
    "GROUP BY weekday";

constexpr std::string_view by_day_sql =
    "SELECT CAST(strftime('%d', date) AS INTEGER) AS day, COUNT(*), COALESCE(SUM(total_price), 0.0) "
    "FROM orders WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0{0} "
    "GROUP BY day";

// One group of a pattern query: its key, COUNT(*) and the revenue sum.
struct SlotGroup {
  std::int64_t key = 0;
  std::int64_t orders_count = 0;
  double revenue = 0;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"SlotGroup", {
        field<&SlotGroup::key>("key"),
        field<&SlotGroup::orders_count>("orders_count"),
        field<&SlotGroup::revenue>("revenue"),
    }};
    return table;
  }
};

// The slots `first` to `last` of a list, each keyed by its member `key`.
template <class Row>
struct SlotRange {
  std::uint32_t Row::*key;
  std::uint32_t first;
  std::uint32_t last;
};

// The pre-filled slots, each group's figures written into the slot `slot_of(group key)`; a group
// outside the range is ignored.
template <class Row>
std::expected<std::vector<Row>, sqlite::Error> read_slots(sqlite::Connection& connection, std::string_view sql,
                                                          std::span<const sqlite::Param> params, SlotRange<Row> range,
                                                          std::int64_t (*slot_of)(std::int64_t)) {
  std::vector<Row> slots(range.last - range.first + 1);
  for (std::uint32_t slot = range.first; slot <= range.last; ++slot) slots[slot - range.first].*range.key = slot;
  auto groups = connection.query_rows(sql, params, sqlite::read_record<SlotGroup>);
  if (!groups) return std::unexpected(std::move(groups.error()));
  for (const SlotGroup& group : *groups) {
    const std::int64_t slot = slot_of(group.key);
    if (slot < range.first || slot > range.last) continue;
    Row& row = slots[static_cast<std::size_t>(slot - range.first)];
    row.orders_count = group.orders_count;
    row.revenue = group.revenue;
  }
  return slots;
}

constexpr std::int64_t sqlite_sunday = 0;
constexpr std::int64_t sunday_slot = 7;

std::int64_t same_key(std::int64_t key) { return key; }
std::int64_t weekday_slot(std::int64_t weekday) { return weekday == sqlite_sunday ? sunday_slot : weekday; }

}  // namespace

// A separate text with the product condition lets a product's read use the product index.
std::array<std::string, 3> orders_dt_stats_statements(bool of_one_product) {
  const std::string_view product_rule = of_one_product ? " AND nm_id = ?3" : "";
  return {fmt::format(fmt::runtime(by_hour_sql), product_rule), fmt::format(fmt::runtime(by_weekday_sql), product_rule),
          fmt::format(fmt::runtime(by_day_sql), product_rule)};
}

std::expected<OrdersDtStats, sqlite::Error> get_orders_dt_stats_query(sqlite::Connection& connection,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::optional<std::int64_t> sku) {
  static const std::array<std::string, 3> of_all = orders_dt_stats_statements(false);
  static const std::array<std::string, 3> of_one = orders_dt_stats_statements(true);
  const auto& [by_hour_text, by_weekday_text, by_day_text] = sku ? of_one : of_all;
  const sqlite::Param all_params[] = {date_from, date_to, sku};
  const std::span<const sqlite::Param> params(all_params, sku ? 3 : 2);
  auto by_hour = read_slots(connection, by_hour_text, params, SlotRange<OrdersByHourRow>{&OrdersByHourRow::hour, 0, 23},
                            same_key);
  if (!by_hour) return std::unexpected(std::move(by_hour.error()));
  auto by_weekday = read_slots(connection, by_weekday_text, params,
                               SlotRange<OrdersByWeekdayRow>{&OrdersByWeekdayRow::weekday, 1, 7}, weekday_slot);
  if (!by_weekday) return std::unexpected(std::move(by_weekday.error()));
  auto by_day = read_slots(connection, by_day_text, params, SlotRange<OrdersByDayRow>{&OrdersByDayRow::day, 1, 31},
                           same_key);
  if (!by_day) return std::unexpected(std::move(by_day.error()));
  return OrdersDtStats{std::move(*by_hour), std::move(*by_weekday), std::move(*by_day)};
}

std::expected<OrdersDtStats, sqlite::Error> get_orders_dt_stats_query(db::Database& database,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::optional<std::int64_t> sku) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return get_orders_dt_stats_query(connection, date_from, date_to, sku);
  });
}

}  // namespace quillon::analytics
