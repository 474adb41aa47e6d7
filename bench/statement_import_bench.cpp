// The statement and spreadsheet imports at size: the preview of a 100 000-line Sber statement in
// Windows-1251 (about 9 MB) against 1 000 counterparties and 50 rules, its import into an empty
// journal and again (every row skipped), the commit of 100 000 spreadsheet rows, and the parse of one
// 5 MiB line. Each reports its time over that of its baseline measured in the same run: the bare
// parse (decoding and the bank parser) for the preview, bare INSERTs of as many rows with random
// keys into the journal with its indexes (rolled back, so without the commit's sync) for each of
// the two imports apart, with the commit's snapshot beside them for the spreadsheet (its own
// figure), one scan of the bytes for the long line; and the peak memory. The vault's folder,
// snapshots included, is removed at the end of the run.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/ledger/bank_parsers/sber.h"
#include "app/ledger/bank_parsers/statement_text.h"
#include "app/ledger/bank_parsers/tochka.h"
#include "app/ledger/import/import_store.h"
#include "app/ledger/import/spreadsheet_import.h"
#include "app/ledger/import/statement_import.h"
#include "bench/support/generated_ledger.h"
#include "bench/support/process_status.h"
#include "bench/support/temp_folder.h"
#include "bench/support/timing.h"
#include "core/hash/sha256.h"
#include "core/sqlite/transaction.h"
#include "vault/snapshots/snapshot_store.h"

namespace quillon::ledger {
namespace {

constexpr std::size_t statement_lines = 100'000;

// Keys of the shape of the imports' hashes (64 hex digits, random), for the bare inserts:
// sequential keys would all land on the last page of the hash index, a cheaper insert than the
// imports' can ever be.
std::vector<std::string> random_keys() {
  std::vector<std::string> made(statement_lines);
  for (std::size_t i = 0; i < made.size(); ++i) made[i] = hash::sha256_hex(fmt::format("bare{}", i));
  return made;
}

// Made once, before anything is timed.
struct Setup {
  bench::GeneratedLedger ledger{bench::LedgerShape{.transactions = 0, .counterparties = 1000}};
  bench::TempFolder vault_folder{"statement-import-bench"};
  app::AppState state;
  std::vector<std::uint8_t> statement;
  std::vector<DdsParsedTransaction> previewed;
  std::vector<std::string> bare_keys = random_keys();

  Setup() {
    if (!ledger.database()) return;
    state.db = std::shared_ptr<db::Database>(std::shared_ptr<void>(), ledger.database());
    state.vault_root = vault_folder.path();
    (void)state.db->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      for (int i = 0; i < 50; ++i) {
        auto added = connection.execute(
            "INSERT INTO dds_mapping_rules (match_field, match_value, category_id, priority) VALUES (?1, ?2, ?3, ?4)",
            {i % 2 ? "description_contains" : "counterparty_name_contains", fmt::format("слово{}", i), 6 + i % 10,
             i % 5});
        if (!added) return std::unexpected(added.error());
      }
      return {};
    });
    // Windows-1251: "Дата операции;Сумма по дебету;Сумма по кредиту;№ документа;Контрагент;ИНН;Назначение".
    std::string text = "\xC4\xE0\xF2\xE0 \xEE\xEF\xE5\xF0\xE0\xF6\xE8\xE8;\xD1\xF3\xEC\xEC\xE0 \xEF\xEE "
                       "\xE4\xE5\xE1\xE5\xF2\xF3;\xD1\xF3\xEC\xEC\xE0 \xEF\xEE \xEA\xF0\xE5\xE4\xE8\xF2\xF3;\xB9 "
                       "\xE4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xE0;\xCA\xEE\xED\xF2\xF0\xE0\xE3\xE5\xED\xF2;\xC8\xCD\xCD;"
                       "\xCD\xE0\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n";
    for (std::size_t i = 0; i < statement_lines; ++i) {
      const bool income = i % 3 == 0;
      const std::string amount = fmt::format("{}\xA0{:03},{:02}", 1 + i % 90, i % 1000, i % 100);
      text += fmt::format("{:02}.{:02}.2024;{};{};{};\xCE\xCE\xCE \xCF\xEE\xF1\xF2\xE0\xE2\xF9\xE8\xEA {};77{:08};"
                          "\xCE\xEF\xEB\xE0\xF2\xE0 \xEF\xEE \xF1\xF7\xE5\xF2\xF3 {} \xEE\xF2 \xEC\xE0\xF0\xF2\xE0\r\n",
                          1 + i % 28, 1 + i % 12, income ? "" : amount, income ? amount : "", i, i % 1500, i, i);
    }
    statement.assign(text.begin(), text.end());
  }
};

Setup& setup() {
  static Setup made;
  return made;
}

// False, with the benchmark skipped, when the ledger could not be made.
bool ready(benchmark::State& state) {
  if (setup().ledger.database()) return true;
  state.SkipWithError(setup().ledger.error().c_str());
  return false;
}

template <class Measured, class Bare>
bench::LoopTimes run_against(benchmark::State& state, const char* ratio, Measured&& measured, Bare&& bare) {
  if (!ready(state)) return {};
  const bench::LoopTimes times = bench::time_loop_against(state, measured, bare);
  state.counters[ratio] = times.ratio();
  state.counters["peak_mb"] = bench::status_mib("VmHWM");
  return times;
}

// The automatic snapshot the spreadsheet commit takes first, timed alone on the same vault.
double snapshot_seconds() {
  return bench::seconds_of([] {
    (void)setup().state.db->with_connection([](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
      (void)vault::create_auto(connection, setup().state.vault_root, "pre_dds_import", "bench");
      return {};
    });
  });
}

// Bare INSERTs of `count` rows into the journal itself, with every index it keeps up, in one
// transaction that is then rolled back, so that the journal stays as the imports left it. They run
// with the page cache the imports set for their inserts, as random keys need it.
void insert_bare(std::size_t count) {
  const std::vector<std::string>& keys = setup().bare_keys;
  (void)setup().state.db->with_connection([&](sqlite::Connection& connection) {
    return with_import_page_cache(connection, [&]() -> std::expected<void, sqlite::Error> {
      auto transaction = sqlite::Transaction::begin_deferred(connection);
      if (!transaction) return std::unexpected(transaction.error());
      auto insert = connection.prepare("INSERT INTO dds_transactions (date, direction, amount, description, source, "
                                       "import_hash) VALUES (?1, ?2, ?3, ?4, 'import_csv', ?5)");
      if (!insert) return std::unexpected(insert.error());
      for (std::size_t i = 0; i < std::min(count, keys.size()); ++i) {
        if (auto bound = insert->bind({"2024-03-01", "income", 1.0 * i, "Оплата по счету", keys[i]}); !bound) return bound;
        if (auto ran = insert->run(); !ran) return ran;
      }
      return {};
    });
  });
}

void BM_PreviewSberStatement100k(benchmark::State& state) {
  run_against(
      state, "x_bare_parse",
      [&] {
        auto preview = dds_parse_statement(setup().statement, "sber", setup().state);
        if (!preview) return state.SkipWithError(preview.error().c_str());
        setup().previewed = std::move(preview->transactions);
      },
      [&] {
        const std::string_view bytes(reinterpret_cast<const char*>(setup().statement.data()), setup().statement.size());
        benchmark::DoNotOptimize(SberParser().parse_statement(decode_statement_text(bytes)));
      });
  state.counters["file_mb"] = static_cast<double>(setup().statement.size()) / 1e6;
}
BENCHMARK(BM_PreviewSberStatement100k)->Unit(benchmark::kMillisecond)->Iterations(2);

// The first import writes every row into the empty journal, the second finds every row there and
// skips it: two different pieces of work, each set beside a bare pass into the journal as that
// import found it.
void BM_ImportStatementIntoEmptyThenAgain(benchmark::State& state) {
  if (!ready(state)) return;
  const std::size_t count = setup().previewed.size();
  const double bare_into_empty = bench::seconds_per_run([&] { insert_bare(count); }, 2);
  std::vector<double> seconds;
  for (auto _ : state) {
    seconds.push_back(bench::seconds_of([&] {
      auto imported = dds_import_statement(setup().previewed, 1, std::nullopt, setup().state);
      if (!imported) state.SkipWithError(imported.error().c_str());
    }));
  }
  if (seconds.size() != 2) return;
  const double bare_into_full = bench::seconds_per_run([&] { insert_bare(count); }, 2);
  state.counters["first_s"] = seconds[0];
  state.counters["bare_sql_into_empty_s"] = bare_into_empty;
  state.counters["first_x_bare_sql"] = seconds[0] / bare_into_empty;
  state.counters["all_skipped_s"] = seconds[1];
  state.counters["bare_sql_into_full_s"] = bare_into_full;
  state.counters["all_skipped_x_bare_sql"] = seconds[1] / bare_into_full;
  state.counters["peak_mb"] = bench::status_mib("VmHWM");
}
BENCHMARK(BM_ImportStatementIntoEmptyThenAgain)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CommitSpreadsheetRows100k(benchmark::State& state) {
  std::vector<DdsImportRow> rows(statement_lines);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = {"2024-03-01", i % 2 ? "income" : "expense", 1.0 * i, fmt::format("Строка {}", i), 1 + i % 10};
  }
  const double snapshot = snapshot_seconds();
  const bench::LoopTimes times = run_against(
      state, "x_bare_sql",
      [&] {
        auto committed = dds_commit_import_rows(rows, {}, "bench.xlsx", setup().state);
        if (!committed) return state.SkipWithError(committed.error().c_str());
      },
      [&] { insert_bare(rows.size()); });
  // The commit's time holds its snapshot of the whole vault, compressed beside the inserts; what
  // the snapshot alone takes is given apart.
  state.counters["snapshot_s"] = snapshot;
  state.counters["x_bare_sql_and_snapshot"] = times.seconds / (times.baseline_seconds + snapshot);
}
BENCHMARK(BM_CommitSpreadsheetRows100k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ParseOne5MiBLine(benchmark::State& state) {
  const std::string line(5 * 1024 * 1024, 'x');
  run_against(
      state, "x_bare_scan",
      [&] { benchmark::DoNotOptimize(TochkaParser().parse_statement(decode_statement_text(line))); },
      [&] { benchmark::DoNotOptimize(std::count(line.begin(), line.end(), ';')); });
}
BENCHMARK(BM_ParseOne5MiBLine)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon::ledger

BENCHMARK_MAIN();
