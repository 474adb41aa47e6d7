#include "bench/support/generated_metrics.h"

#include <cstdlib>

#include <fmt/format.h>

#include "app/db/open.h"

namespace quillon::bench {

GeneratedMetrics::GeneratedMetrics(const MetricShape& shape) {
  std::string pattern = (std::filesystem::temp_directory_path() / "generated-metrics.XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  auto opened = db::open_database(folder_ / "primary.db");
  if (!opened) {
    error_ = opened.error().message;
    return;
  }
  std::string keys;
  for (std::string_view key : metric_keys) {
    keys += fmt::format("{}SELECT '{}' AS metric", keys.empty() ? "" : " UNION ALL ", key);
  }
  const std::string fill = fmt::format(
      "BEGIN;"
      "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < {}), "
      "s(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM s WHERE id < {}), k AS ({}) "
      "INSERT INTO normalized_metrics (date, product_id, product_name, metric, value, unit, source) "
      "SELECT date('{}', '+' || d.i || ' days'), s.id, 'Товар ' || s.id, k.metric, "
      "(d.i * 31 + s.id) % 1000 + 0.5, 'руб', 'api' FROM d, s, k;"
      "COMMIT;"
      // As a vault that has been in use: its pages in the file, not in the write-ahead log.
      "PRAGMA wal_checkpoint(TRUNCATE);",
      shape.days - 1, shape.skus, keys, shape.first_day);
  auto filled =
      (*opened)->with_connection([&](sqlite::Connection& connection) { return connection.execute_batch(fill); });
  if (!filled) {
    error_ = filled.error().message;
    return;
  }
  database_ = std::move(*opened);
  if (sqlite3_open_v2((folder_ / "primary.db").c_str(), &bare_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    error_ = "bare open failed";
  }
}

GeneratedMetrics::~GeneratedMetrics() {
  if (bare_) sqlite3_close(bare_);
  database_.reset();
  std::filesystem::remove_all(folder_);
}

}  // namespace quillon::bench
