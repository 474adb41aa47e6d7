// The stores' bulk paths on a migrated vault file: importing product attributes and writing supplies
// (each row committing on its own, as those writes do), and paging through a large alert feed.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/db/notifications.h"
#include "app/db/product_attributes.h"
#include "app/db/supplies.h"
#include "bench/support/generated_vault.h"

namespace quillon::db {
namespace {

void BM_BulkImportProductAttributes(benchmark::State& state) {
  bench::GeneratedVault vault{"db-stores-bench", "", bench::Schema::current_vault};
  if (!vault.database()) return state.SkipWithError("open failed");
  std::vector<ProductAttributeRow> rows(5000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].nm_id = static_cast<std::int64_t>(i);
    rows[i].attribute_key = "cost_price";
    rows[i].value = 100.0 + static_cast<double>(i);
    rows[i].date = "2024-05-01";
  }
  for (auto _ : state) {
    if (auto written = bulk_upsert_product_attributes(*vault.database(), rows); !written) {
      state.SkipWithError(written.error().message.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_BulkImportProductAttributes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpsertSupplies(benchmark::State& state) {
  bench::GeneratedVault vault{"db-stores-bench", "", bench::Schema::current_vault};
  if (!vault.database()) return state.SkipWithError("open failed");
  std::vector<SupplyRow> rows(1000);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].wb_supply_id = static_cast<std::int64_t>(i + 1);
    rows[i].status_id = 5;
    rows[i].create_date = "2024-05-01T10:00:00";
    rows[i].warehouse_name = "Коледино";
    rows[i].total_quantity = 10;
  }
  for (auto _ : state) {
    if (auto written = upsert_supplies(*vault.database(), rows); !written) {
      state.SkipWithError(written.error().message.c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_UpsertSupplies)->Unit(benchmark::kMillisecond)->Iterations(3);

// A feed of 10 000 unread notifications, read a page at a time.
void BM_ListNotifications(benchmark::State& state) {
  bench::GeneratedVault vault{"db-stores-bench", "", bench::Schema::current_vault};
  if (!vault.database()) return state.SkipWithError("open failed");
  auto filled = vault.database()->with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO notifications (type, severity, source_table, source_id, title, body, metadata_json, created_at) "
        "SELECT 'penalty', 'warning', 'wb_penalties', i, 'Штраф ' || i, 'Текст уведомления', '{\"a\":1}', "
        "printf('2025-01-01T%02d:%02d:%02d+00:00', i / 3600, i / 60 % 60, i % 60) FROM n;");
  });
  if (!filled) return state.SkipWithError(filled.error().message.c_str());
  const std::int64_t limit = state.range(0);
  for (auto _ : state) {
    auto listed = list_notifications(*vault.database(), 1, true, limit, 0);
    if (!listed) state.SkipWithError(listed.error().message.c_str());
    benchmark::DoNotOptimize(listed);
  }
}
BENCHMARK(BM_ListNotifications)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::db

BENCHMARK_MAIN();
