#pragma once
// The small sums the profit-and-loss materialisation takes while it turns the realization report
// into daily metric rows: the net revenue of a span of the report, and sums, counts and lookups over
// what it has built so far. None takes the lock: the revenue runs on the connection the
// materialisation already holds, the rest touch no shared state.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/sqlite/connection.h"
#include "core/sqlite/error.h"
#include "market/records/normalized_metric_row.h"

namespace quillon::analytics {

// Over the main report's product lines whose `rr_dt` day is >= `date_from` and < `date_to` (the end
// excluded): "Продажа" amounts added, "Возврат" amounts taken off, every other line ignored; 0.0
// when nothing matches.
std::expected<double, sqlite::Error> sum_realization_revenue(sqlite::Connection& connection,
                                                             std::string_view date_from, std::string_view date_to);

// The day of the earliest product line of the main report ("%Y-%m-%d"), none when there is none: the
// first day of the stored data whose year "tax_initial_revenue" belongs to.
std::expected<std::optional<std::string>, sqlite::Error> first_realization_day(sqlite::Connection& connection);

// The sum of `value` over the rows of `day` with the metric "хранение_руб"; 0 when none.
double sum_storage_rub(std::span<const market::NormalizedMetricRow> rows, std::string_view day);
// The same with the metric "затраты_рекламу_руб".
double sum_ad_spend_rub(std::span<const market::NormalizedMetricRow> rows, std::string_view day);

// The number of entries whose day text (the member `day_field`) equals `day`.
template <class Entry>
std::size_t count_rows_matching(const std::vector<Entry>& entries, std::string_view day,
                                std::string Entry::*day_field) {
  std::size_t count = 0;
  for (const Entry& entry : entries) count += (entry.*day_field == day) ? 1 : 0;
  return count;
}

// A value per day and product: the key is (day text, nm_id).
using DayProductKey = std::pair<std::string, std::int64_t>;
struct DayProductKeyHash {
  std::size_t operator()(const DayProductKey& key) const {
    return std::hash<std::string>{}(key.first) ^ (std::hash<std::int64_t>{}(key.second) * 0x9e3779b97f4a7c15ULL);
  }
};
using DayProductValues = std::unordered_map<DayProductKey, double, DayProductKeyHash>;

// The entry stored under exactly (`day`, `nm_id`), or none.
std::optional<double> find_by_name_and_id(const DayProductValues& values, std::string_view day, std::int64_t nm_id);

}  // namespace quillon::analytics
