// The stores' bulk paths on a migrated vault file: importing product attributes and writing supplies
// (each row committing on its own, as those writes do), and paging through a large alert feed
// beside the bare read of each page's rows by their ids.

#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/db/notifications.h"
#include "app/db/product_attributes.h"
#include "app/db/supplies.h"
#include "bench/support/bare_read.h"
#include "bench/support/generated_vault.h"
#include "bench/support/timing.h"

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

// A feed of 10 000 notifications, a third of them read and a tenth dismissed.
constexpr std::string_view notification_feed =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
    "INSERT INTO notifications (type, severity, source_table, source_id, title, body, metadata_json, created_at, "
    "read_at, dismissed_at) "
    "SELECT 'penalty', 'warning', 'wb_penalties', i, 'Штраф ' || i, 'Текст уведомления', '{\"a\":1}', "
    "printf('2025-01-01T%02d:%02d:%02d+00:00', i / 3600, i / 60 % 60, i % 60), "
    "CASE WHEN i % 3 = 0 THEN '2025-01-02T00:00:00+00:00' END, "
    "CASE WHEN i % 10 = 0 THEN '2025-01-02T00:00:00+00:00' END FROM n;";

// The bare read of one notification by its id, all columns.
constexpr std::string_view notification_by_id_sql =
    "SELECT id, type, severity, source_table, source_id, title, body, action_url, metadata_json, created_at, read_at, "
    "dismissed_at, seller_id FROM notifications WHERE id = ?1";

// Arguments: the page size and whether only unread notifications are listed. Each page is timed
// beside the bare read of its own rows by their ids (`x_bare_by_id`), which is what a page costs
// at least, whatever the size of the feed.
void BM_ListNotifications(benchmark::State& state) {
  bench::GeneratedVault vault{"db-stores-bench", std::string(notification_feed), bench::Schema::current_vault};
  if (!vault.database()) return state.SkipWithError(vault.error().c_str());
  const std::int64_t limit = state.range(0);
  const bool unread_only = state.range(1) != 0;
  auto first = list_notifications(*vault.database(), 1, unread_only, limit, 0);
  if (!first) return state.SkipWithError(first.error().message.c_str());
  std::vector<std::int64_t> ids;
  for (const NotificationRow& row : *first) ids.push_back(row.id);
  double listed_seconds = 0;
  double bare_seconds = 0;
  for (auto _ : state) {
    const double listed = bench::seconds_of([&] {
      auto listed_rows = list_notifications(*vault.database(), 1, unread_only, limit, 0);
      if (!listed_rows) state.SkipWithError(listed_rows.error().message.c_str());
      benchmark::DoNotOptimize(listed_rows);
    });
    bare_seconds += bench::seconds_of(
        [&] { benchmark::DoNotOptimize(bench::bare_read_each(vault.bare(), notification_by_id_sql, ids)); });
    listed_seconds += listed;
    state.SetIterationTime(listed);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(first->size());
  state.counters["bare_by_id_us"] = bare_seconds / iterations * 1e6;
  state.counters["x_bare_by_id"] = listed_seconds / bare_seconds;
}
BENCHMARK(BM_ListNotifications)
    ->ArgNames({"page", "unread"})
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillon::db

BENCHMARK_MAIN();
