#pragma once
// The analytics store's metric table made up for the benchmarks: a vault database in a temporary
// folder (removed with the object) whose `normalized_metrics` holds one row per day, product and
// metric key for the shape asked for, the same on every run, with a second, read-only handle
// through the bare SQLite API for the baselines.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/db/database.h"

namespace quillon::bench {

inline constexpr std::string_view metric_keys[] = {
    "выкупы_руб", "выкупы_шт", "заказы_руб", "заказы_шт", "комиссия_факт_руб",
    "логистика_общая_руб", "хранение_руб", "приёмка_руб", "налог_руб", "чистая_прибыль_руб"};

struct MetricShape {
  int days = 365;  // from first_day on
  int skus = 1000;
  std::string first_day = "2024-01-01";
};

class GeneratedMetrics {
 public:
  explicit GeneratedMetrics(const MetricShape& shape = {});
  ~GeneratedMetrics();
  GeneratedMetrics(const GeneratedMetrics&) = delete;
  GeneratedMetrics& operator=(const GeneratedMetrics&) = delete;

  // None when the vault could not be made; error() tells why.
  db::Database* database() { return database_.get(); }
  sqlite3* bare() { return bare_; }
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<db::Database> database_;
  sqlite3* bare_ = nullptr;
  std::string error_;
};

}  // namespace quillon::bench
