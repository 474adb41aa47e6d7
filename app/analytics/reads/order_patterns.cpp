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

// The orders by their date, in the order of the kept orders' index, each date with its weekday and
// day of the month; both patterns add up these groups. A date SQLite cannot read gives a NULL
// weekday, which fails the read as a type error.
constexpr std::string_view by_date_sql =
    "SELECT CAST(strftime('%w', date) AS INTEGER), CAST(strftime('%d', date) AS INTEGER), COUNT(*), "
    "COALESCE(SUM(total_price), 0.0) FROM orders WHERE date >= ?1 AND date <= ?2 AND is_cancel = 0{0} "
    "GROUP BY date";

// One date of the orders: its weekday (SQLite's, 0 = Sunday) and day of the month, COUNT(*) and
// the revenue sum.
struct DateGroup {
  std::int64_t weekday = 0;
  std::int64_t day = 0;
  std::int64_t orders_count = 0;
  double revenue = 0;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"DateGroup", {
        field<&DateGroup::weekday>("weekday"),
        field<&DateGroup::day>("day"),
        field<&DateGroup::orders_count>("orders_count"),
        field<&DateGroup::revenue>("revenue"),
    }};
    return table;
  }
};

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

// The slots `first` to `last`, each with no orders yet.
template <class Row>
std::vector<Row> empty_slots(SlotRange<Row> range) {
  std::vector<Row> slots(range.last - range.first + 1);
  for (std::uint32_t slot = range.first; slot <= range.last; ++slot) slots[slot - range.first].*range.key = slot;
  return slots;
}

// Adds a group's figures to its slot; a group outside the range is ignored.
template <class Row>
void add_to_slot(std::vector<Row>& slots, SlotRange<Row> range, std::int64_t slot, std::int64_t orders_count,
                 double revenue) {
  if (slot < range.first || slot > range.last) return;
  Row& row = slots[static_cast<std::size_t>(slot - range.first)];
  row.orders_count += orders_count;
  row.revenue += revenue;
}

constexpr std::int64_t sqlite_sunday = 0;
constexpr std::int64_t sunday_slot = 7;

std::int64_t weekday_slot(std::int64_t weekday) { return weekday == sqlite_sunday ? sunday_slot : weekday; }

constexpr SlotRange<OrdersByHourRow> hours{&OrdersByHourRow::hour, 0, 23};
constexpr SlotRange<OrdersByWeekdayRow> weekdays{&OrdersByWeekdayRow::weekday, 1, 7};
constexpr SlotRange<OrdersByDayRow> days_of_month{&OrdersByDayRow::day, 1, 31};

std::expected<std::vector<OrdersByHourRow>, sqlite::Error> read_hours(sqlite::Connection& connection,
                                                                      std::string_view sql,
                                                                      std::span<const sqlite::Param> params) {
  auto groups = connection.query_rows(sql, params, sqlite::read_record<SlotGroup>);
  if (!groups) return std::unexpected(std::move(groups.error()));
  std::vector<OrdersByHourRow> slots = empty_slots(hours);
  for (const SlotGroup& group : *groups) add_to_slot(slots, hours, group.key, group.orders_count, group.revenue);
  return slots;
}

}  // namespace

// A separate text with the product condition lets a product's read use the product index.
std::array<std::string, 2> orders_dt_stats_statements(bool of_one_product) {
  const std::string_view product_rule = of_one_product ? " AND nm_id = ?3" : "";
  return {fmt::format(fmt::runtime(by_hour_sql), product_rule), fmt::format(fmt::runtime(by_date_sql), product_rule)};
}

std::expected<OrdersDtStats, sqlite::Error> get_orders_dt_stats_query(sqlite::Connection& connection,
                                                                      std::string_view date_from,
                                                                      std::string_view date_to,
                                                                      std::optional<std::int64_t> sku) {
  static const std::array<std::string, 2> of_all = orders_dt_stats_statements(false);
  static const std::array<std::string, 2> of_one = orders_dt_stats_statements(true);
  const auto& [by_hour_text, by_date_text] = sku ? of_one : of_all;
  const sqlite::Param all_params[] = {date_from, date_to, sku};
  const std::span<const sqlite::Param> params(all_params, sku ? 3 : 2);
  auto by_hour = read_hours(connection, by_hour_text, params);
  if (!by_hour) return std::unexpected(std::move(by_hour.error()));
  auto dates = connection.query_rows(by_date_text, params, sqlite::read_record<DateGroup>);
  if (!dates) return std::unexpected(std::move(dates.error()));
  OrdersDtStats stats{std::move(*by_hour), empty_slots(weekdays), empty_slots(days_of_month)};
  for (const DateGroup& date : *dates) {
    add_to_slot(stats.by_weekday, weekdays, weekday_slot(date.weekday), date.orders_count, date.revenue);
    add_to_slot(stats.by_day_of_month, days_of_month, date.day, date.orders_count, date.revenue);
  }
  return stats;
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
