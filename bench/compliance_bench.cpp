// The materialisation's road for a large compliance table: a stored copy of 100 000 deductions read
// back, mapped to rows and upserted in one transaction through the connection form, then one year
// of them listed. Each step reports its time in milliseconds beside a baseline of the same run:
// the generic parse of the same text, the bare INSERT and the bare SELECT of the same rows. A
// statement prepared per row or a copy too many shows as a ratio well above its usual value.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/compliance/row_mapper.h"
#include "app/db/compliance/lists.h"
#include "core/sqlite/record_params.h"
#include "app/db/compliance/upserts.h"
#include "app/db/open.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "core/sqlite/transaction.h"
#include "market/records/compliance/deduction.h"
#include "vault/migrations/runner.h"
#include "vault/migrations/schema_version.h"

namespace quillon::compliance {
namespace {

namespace fs = std::filesystem;

constexpr int deduction_count = 100'000;

// Deductions spread over 2024, every one with both items and two photos, as the stored copy holds them.
std::string stored_copy() {
  std::vector<market::WBDeduction> deductions(deduction_count);
  for (int i = 0; i < deduction_count; ++i) {
    market::WBDeduction& d = deductions[static_cast<std::size_t>(i)];
    d.dtBonus = fmt::format("2024-{:02}-{:02}T{:02}:{:02}:00Z", i % 12 + 1, i % 28 + 1, i % 24, i % 60);
    d.nmId = 100'000 + i % 5000;
    d.oldShkId = 26'624'352'356 + i;
    d.oldColor = "темно-синий";
    d.oldSize = "A";
    d.oldSku = fmt::format("{}", 54'532'562 + i);
    d.oldVendorCode = "23535 Стемпинг 500";
    d.newShkId = 123'333'223 + i;
    d.newColor = "голубой";
    d.newSize = "B";
    d.newSku = fmt::format("{}", 12'323'332'223 + i);
    d.newVendorCode = "23535 Стемпинг 501";
    d.bonusSumm = 100.5 + i % 100;
    d.bonusType = "Подмена товара";
    d.photoUrls = {fmt::format("https://static-basket-01.wb.ru/vol1/{}/1.jpg", i),
                   fmt::format("https://static-basket-01.wb.ru/vol1/{}/2.jpg", i)};
  }
  return market::write_wb_deduction_list(deductions);
}

// A migrated vault file of its own, removed afterwards.
class Vault {
 public:
  Vault() {
    std::string pattern = (fs::temp_directory_path() / "compliance-bench.XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    if (auto opened = db::open_database(folder_ / "primary.db")) database_ = std::move(*opened);
  }
  ~Vault() { fs::remove_all(folder_); }
  Vault(const Vault&) = delete;
  Vault& operator=(const Vault&) = delete;

  bool migrate() {
    if (!database_) return false;
    auto migrated = database_->with_connection([](sqlite::Connection& connection) -> std::expected<bool, sqlite::Error> {
      return vault::run_migrations(connection, vault::CURRENT_SCHEMA_VERSION, "bench", "0.1.0").has_value();
    });
    return migrated && *migrated;
  }
  db::Database& database() { return *database_; }

 private:
  fs::path folder_;
  std::unique_ptr<db::Database> database_;
};

// The milliseconds `work` takes.
template <class Work>
double milliseconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `work(connection)` inside one transaction, as the materialisation runs its upserts.
template <class Work>
std::expected<std::uint64_t, sqlite::Error> in_one_transaction(db::Database& database, Work work) {
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::uint64_t, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto done = work(connection);
    if (!done) return done;
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return done;
  });
}

// The baseline insert: a plain INSERT of the same columns, prepared once.
std::expected<std::uint64_t, sqlite::Error> bare_insert(sqlite::Connection& connection,
                                                        const std::vector<db::WbDeductionRow>& rows) {
  const auto& table = db::WbDeductionRow::json_table();
  auto statement = connection.prepare(fmt::format("INSERT INTO wb_deductions ({}) VALUES ({})",
                                                  sqlite::column_list(table), sqlite::numbered_placeholders(table.fields().size())));
  if (!statement) return std::unexpected(statement.error());
  for (const auto& row : rows) {
    const auto values = sqlite::record_params(row);
    if (auto bound = statement->bind(std::span<const sqlite::Param>(values)); !bound) {
      return std::unexpected(bound.error());
    }
    if (auto ran = statement->run(); !ran) return std::unexpected(ran.error());
  }
  return rows.size();
}

// The baseline list: the same rows stepped through without reading them into records.
std::expected<std::uint64_t, sqlite::Error> bare_select(sqlite::Connection& connection) {
  auto statement = connection.prepare(
      fmt::format("SELECT {} FROM wb_deductions WHERE seller_id = ?1 AND dt_bonus >= ?2 AND dt_bonus <= ?3 "
                  "ORDER BY dt_bonus DESC",
                  sqlite::column_list(db::WbDeductionRow::json_table())));
  if (!statement) return std::unexpected(statement.error());
  if (auto bound = statement->bind({1, "2024-01-01", "2024-12-31T23:59:59Z"}); !bound) {
    return std::unexpected(bound.error());
  }
  std::uint64_t rows = 0;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) return rows;
    ++rows;
  }
}

void BM_DeductionsFromStoredCopyToList(benchmark::State& state) {
  const std::string stored = stored_copy();
  const std::optional<std::string> sha = std::string(64, 'a');
  for (auto _ : state) {
    Vault vault;
    if (!vault.migrate()) return state.SkipWithError("vault set-up failed");

    const double parse_ms = milliseconds([&] { benchmark::DoNotOptimize(json::read<json::Value>(stored, json::Use::stored_data)); });
    std::expected<std::vector<market::WBDeduction>, json::ReadError> records;
    const double read_ms = milliseconds([&] { records = market::read_wb_deduction_list(stored); });
    if (!records || records->size() != deduction_count) return state.SkipWithError("read failed");

    std::vector<db::WbDeductionRow> rows;
    const double map_ms = milliseconds([&] {
      rows.reserve(records->size());
      for (const auto& record : *records) rows.push_back(map_deduction_row(record, "2025-01-01T00:00:00+00:00", sha, 1));
    });

    std::expected<std::uint64_t, sqlite::Error> bare_inserted, upserted;
    const double bare_insert_ms = milliseconds([&] {
      bare_inserted = in_one_transaction(vault.database(), [&](sqlite::Connection& c) { return bare_insert(c, rows); });
    });
    if (!bare_inserted) return state.SkipWithError(bare_inserted.error().message.c_str());
    (void)vault.database().with_connection([](sqlite::Connection& c) { return c.execute_batch("DELETE FROM wb_deductions"); });
    const double upsert_ms = milliseconds([&] {
      upserted = in_one_transaction(vault.database(),
                                    [&](sqlite::Connection& c) { return db::upsert_wb_deductions(c, rows); });
    });
    if (!upserted || *upserted != deduction_count) return state.SkipWithError("upsert failed");

    std::expected<std::uint64_t, sqlite::Error> selected;
    const double bare_select_ms =
        milliseconds([&] { selected = vault.database().with_connection([](sqlite::Connection& c) { return bare_select(c); }); });
    db::RowList<db::WbDeductionRow> listed;
    const double list_ms = milliseconds([&] { listed = db::list_wb_deductions(vault.database(), "2024-01-01", "2024-12-31", 1); });
    if (!selected || !listed || listed->size() != deduction_count || *selected != deduction_count) {
      return state.SkipWithError("list failed");
    }

    state.counters["read_ms"] = read_ms;
    state.counters["read_vs_parse"] = read_ms / parse_ms;
    state.counters["map_ms"] = map_ms;
    state.counters["upsert_ms"] = upsert_ms;
    state.counters["upsert_vs_insert"] = upsert_ms / bare_insert_ms;
    state.counters["list_ms"] = list_ms;
    state.counters["list_vs_select"] = list_ms / bare_select_ms;
  }
  state.SetItemsProcessed(state.iterations() * deduction_count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stored.size()));
}
BENCHMARK(BM_DeductionsFromStoredCopyToList)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quillon::compliance

BENCHMARK_MAIN();
