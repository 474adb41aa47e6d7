// The stores' bulk paths on a migrated vault file: importing product attributes and writing supplies
// (each row committing on its own, as those writes do), and paging through a large alert feed.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/db/notifications.h"
#include "app/db/open.h"
#include "app/db/product_attributes.h"
#include "app/db/supplies.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::db {
namespace {

class BenchVault {
 public:
  BenchVault() {
    std::string pattern = (std::filesystem::temp_directory_path() / "db-stores-bench.XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    auto opened = open_database(folder_ / "primary.db");
    if (!opened) return;
    auto migrated = (*opened)->with_connection([](sqlite::Connection& connection) -> std::expected<bool, sqlite::Error> {
      return vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "bench", "0.1.0").has_value();
    });
    if (migrated && *migrated) database_ = std::move(*opened);
  }
  ~BenchVault() { std::filesystem::remove_all(folder_); }
  Database* get() { return database_.get(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<Database> database_;
};

void BM_BulkImportProductAttributes(benchmark::State& state) {
  BenchVault vault;
  if (!vault.get()) return state.SkipWithError("open failed");
  std::vector<ProductAttributeRow> rows(5000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].nm_id = static_cast<std::int64_t>(i);
    rows[i].attribute_key = "cost_price";
    rows[i].value = 100.0 + static_cast<double>(i);
    rows[i].date = "2024-05-01";
  }
  for (auto _ : state) {
    if (auto written = bulk_upsert_product_attributes(*vault.get(), rows); !written) {
      state.SkipWithError(written.error().message.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_BulkImportProductAttributes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpsertSupplies(benchmark::State& state) {
  BenchVault vault;
  if (!vault.get()) return state.SkipWithError("open failed");
  std::vector<SupplyRow> rows(1000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].wb_supply_id = static_cast<std::int64_t>(i + 1);
    rows[i].status_id = 5;
    rows[i].create_date = "2024-05-01T10:00:00";
    rows[i].warehouse_name = "Коледино";
    rows[i].total_quantity = 10;
  }
  for (auto _ : state) {
    if (auto written = upsert_supplies(*vault.get(), rows); !written) {
      state.SkipWithError(written.error().message.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_UpsertSupplies)->Unit(benchmark::kMillisecond)->Iterations(3);

// A feed of 10 000 unread notifications, read a page at a time.
void BM_ListNotifications(benchmark::State& state) {
  BenchVault vault;
  if (!vault.get()) return state.SkipWithError("open failed");
  auto filled = vault.get()->with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO notifications (type, severity, source_table, source_id, title, body, metadata_json, created_at) "
        "SELECT 'penalty', 'warning', 'wb_penalties', i, 'Штраф ' || i, 'Текст уведомления', '{\"a\":1}', "
        "printf('2025-01-01T%02d:%02d:%02d+00:00', i / 3600, i / 60 % 60, i % 60) FROM n;");
  });
  if (!filled) return state.SkipWithError(filled.error().message.c_str());
  const std::int64_t limit = state.range(0);
  for (auto _ : state) {
    auto listed = list_notifications(*vault.get(), 1, true, limit, 0);
    if (!listed) state.SkipWithError(listed.error().message.c_str());
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_ListNotifications)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::db

BENCHMARK_MAIN();
