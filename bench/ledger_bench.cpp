// The ledger journal over a generated ledger of 100 000 transactions in two years (bench/support):
// the whole journal listed as JSON as the list command writes it (straight from the rows), a
// searched page of 50 the same way, the journal tab's page of 50 by key half-way down and its
// totals, and reclassification of every row with 50 rules. Each reports `x_bare_sql`, its time
// over that of the bare SQL it runs (the same statements stepped without mapping, matching or
// writing), measured in the same run; the journal tab's page aims at 3 at most.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/ledger/store/mapping_rules.h"
#include "app/ledger/store/transactions.h"
#include "bench/support/bare_journal.h"
#include "bench/support/generated_ledger.h"
#include "bench/support/timing.h"
#include "core/sqlite/transaction.h"

namespace quillon::ledger {
namespace {

bench::GeneratedLedger& ledger() {
  static bench::GeneratedLedger generated;
  return generated;
}

// `sql` stepped to its end, every column left unread.
void step_bare(db::Database& database, const std::string& sql, sqlite::Params params) {
  (void)database.with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    auto statement = connection.prepare(sql);
    if (!statement) return std::unexpected(statement.error());
    if (auto bound = statement->bind(params); !bound) return bound;
    return statement->run();
  });
}

const std::string& journal_sql = bench::bare_journal_select;

// Runs the benchmark's loop over `measured`, then times `bare` as often and reports the ratio.
template <class Measured, class Bare>
void run_against_bare(benchmark::State& state, Measured&& measured, Bare&& bare) {
  if (!ledger().database()) return state.SkipWithError(ledger().error().c_str());
  state.counters["x_bare_sql"] = bench::time_loop_against(state, measured, bare).ratio();
}

void BM_ListEveryTransactionAsJson(benchmark::State& state) {
  db::Database& database = *ledger().database();
  std::size_t written = 0;
  run_against_bare(
      state,
      [&] {
        auto text = list_dds_transactions_json(database, {});
        if (!text) return state.SkipWithError(text.error().message.c_str());
        written = text->size();
        benchmark::DoNotOptimize(text);
      },
      [&] { step_bare(database, journal_sql + " ORDER BY t.date DESC, t.id DESC", {}); });
  state.counters["json_mb"] = static_cast<double>(written) / 1e6;
}
BENCHMARK(BM_ListEveryTransactionAsJson)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SearchedPageOf50(benchmark::State& state) {
  db::Database& database = *ledger().database();
  DdsTransactionFilter filter;
  filter.search = "Аренда";
  filter.limit = 50;
  filter.offset = 100;
  run_against_bare(
      state,
      [&] {
        auto text = list_dds_transactions_json(database, filter);
        if (!text) return state.SkipWithError(text.error().message.c_str());
        benchmark::DoNotOptimize(text);
      },
      [&] {
        step_bare(database,
                  journal_sql + " AND (t.description LIKE ? OR cp.name LIKE ?) ORDER BY t.date DESC, t.id DESC "
                                "LIMIT ? OFFSET ?",
                  {"%Аренда%", "%Аренда%", 50, 100});
      });
}
BENCHMARK(BM_SearchedPageOf50)->Unit(benchmark::kMillisecond)->Iterations(20);

// The key of the row half-way down the journal, where a page by offset would step over 50 000 rows.
JournalKey middle_key(db::Database& database) {
  DdsTransactionFilter filter;
  filter.limit = 1;
  filter.offset = 50'000;
  auto rows = list_dds_transactions(database, filter);
  if (!rows || rows->empty()) return {};
  return {rows->front().date, rows->front().id.value_or(0)};
}

void BM_JournalTabPageOf50ByKey(benchmark::State& state) {
  if (!ledger().database()) return state.SkipWithError(ledger().error().c_str());
  db::Database& database = *ledger().database();
  const JournalKey key = middle_key(database);
  DdsTransactionFilter filter;
  filter.limit = 50;
  std::size_t written = 0;
  run_against_bare(
      state,
      [&] {
        auto text = list_journal_page_json(database, filter, key, std::nullopt);
        if (!text) return state.SkipWithError(text.error().message.c_str());
        written = text->size();
        benchmark::DoNotOptimize(text);
      },
      [&] {
        step_bare(database, journal_sql + " AND (t.date, t.id) < (?, ?) ORDER BY t.date DESC, t.id DESC LIMIT ?",
                  {key.date, key.id, 50});
      });
  state.counters["json_kb"] = static_cast<double>(written) / 1e3;
}
BENCHMARK(BM_JournalTabPageOf50ByKey)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_JournalTabTotals(benchmark::State& state) {
  if (!ledger().database()) return state.SkipWithError(ledger().error().c_str());
  db::Database& database = *ledger().database();
  run_against_bare(
      state,
      [&] {
        auto totals = sum_journal(database, {});
        if (!totals) return state.SkipWithError(totals.error().message.c_str());
        benchmark::DoNotOptimize(totals);
      },
      [&] { step_bare(database, "SELECT t.amount, t.direction FROM dds_transactions t", {}); });
}
BENCHMARK(BM_JournalTabTotals)->Unit(benchmark::kMillisecond)->Iterations(10);

// 50 rules, most of which match few rows, so that a row is usually tried against many of them.
void save_rules(db::Database& database) {
  for (int i = 0; i < 20; ++i) {
    (void)save_dds_mapping_rule(
        database, {std::nullopt, "counterparty_inn", fmt::format("77{:08}", (400 + i) * 7919 % 100'000'000), 8, 3});
    (void)save_dds_mapping_rule(
        database, {std::nullopt, "counterparty_name_contains", fmt::format("ПОСТАВЩИК {}»", 300 + i), 9, 2});
  }
  const char* words[] = {"несуществующее", "лизинг", "штраф", "возврат", "кредит",
                         "аренда склада",  "рекламной", "коледино", "заработная", "уСн"};
  for (const char* word : words) (void)save_dds_mapping_rule(database, {std::nullopt, "description_contains", word, 10, 1});
}

void BM_ReclassifyEveryRowWith50Rules(benchmark::State& state) {
  db::Database& database = *ledger().database();
  if (ledger().database()) save_rules(database);
  std::int64_t count = 0;
  run_against_bare(
      state,
      [&] {
        auto applied = reclassify_dds_transactions(database, false);
        if (!applied) return state.SkipWithError(applied.error().message.c_str());
        count = *applied;
      },
      [&] {
        // The same read and one update a row, in one transaction, without matching.
        (void)database.with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
          auto ids = connection.query_rows(
              "SELECT t.id, COALESCE(t.description, ''), cp.inn, cp.name FROM dds_transactions t "
              "LEFT JOIN dds_counterparties cp ON cp.id = t.counterparty_id",
              {}, [](const sqlite::Row& row) { return row.get<std::int64_t>(0); });
          if (!ids) return std::unexpected(ids.error());
          auto transaction = sqlite::Transaction::begin_deferred(connection);
          if (!transaction) return std::unexpected(transaction.error());
          auto update = connection.prepare("UPDATE dds_transactions SET category_id = category_id WHERE id = ?1");
          if (!update) return std::unexpected(update.error());
          for (std::int64_t id : *ids) {
            if (auto bound = update->bind({id}); !bound) return bound;
            if (auto ran = update->run(); !ran) return ran;
          }
          return transaction->commit();
        });
      });
  state.counters["rows_matched"] = static_cast<double>(count);
}
BENCHMARK(BM_ReclassifyEveryRowWith50Rules)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::ledger

BENCHMARK_MAIN();
