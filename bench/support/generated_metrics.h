#pragma once
// The analytics store's metric table made up for the benchmarks: one `normalized_metrics` row per
// day, product and metric key for the shape asked for, the same on every run.

#include <span>
#include <string>
#include <string_view>

namespace quillon::bench {

inline constexpr std::string_view metric_keys[] = {
    "выкупы_руб", "выкупы_шт", "заказы_руб", "заказы_шт", "комиссия_факт_руб",
    "логистика_общая_руб", "хранение_руб", "приёмка_руб", "налог_руб", "чистая_прибыль_руб"};

struct MetricShape {
  int days = 365;  // from first_day on
  int skus = 1000;
  std::string first_day = "2024-01-01";
};

// "SELECT 'key' AS metric UNION ALL ...": the keys as a table for a filling statement.
std::string metric_key_rows(std::span<const std::string_view> keys);

// The statement that fills the table, for a GeneratedVault.
std::string metric_table_fill(const MetricShape& shape = {});

}  // namespace quillon::bench
