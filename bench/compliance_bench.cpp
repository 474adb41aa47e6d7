// The compliance tables under load, each step timed in milliseconds beside a baseline of the same
// run. A statement prepared per row or a copy too many shows as a ratio well above its usual value.
//
// - The materialisation's road: a stored copy of 100 000 deductions read back, mapped to rows and
//   upserted in one transaction through the connection form, then one year of them listed, beside
//   the generic parse of the same text, the bare INSERT and the bare SELECT of the same rows.
// - A sync's store step over 10 000 penalties and over 10 000 deductions (raw body, put, upsert,
//   10 000 notification offers, each its own lock and statement), beside the bare INSERT of the
//   same rows, one statement each without a transaction as the step runs them.
// - The period summary over a year with 100 000 rows in each of the five tables, beside the bare
//   SQL of its total and five counts.

#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/compliance/commands.h"
#include "app/compliance/row_mapper.h"
#include "app/compliance/store_steps.h"
#include "app/compliance/store/lists.h"
#include "core/sqlite/record_params.h"
#include "app/compliance/store/upserts.h"
#include "bench/support/generated_vault.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "core/sqlite/transaction.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"

namespace quillon::compliance {
namespace {

// The size that the read, upsert, list and bare select checks below compare against. They hold
// only while generated records neither merge on upsert nor fall outside 2024, so a change to the
// generator has to keep both true.
constexpr int deduction_count = 100'000;

// Deductions spread over 2024, every one with both items and two photos.
std::vector<market::WBDeduction> generated_deductions(int count) {
  // Sized up front and filled in place by index. Every field follows from the index alone, so two
  // runs measure the same text and the same rows.
  std::vector<market::WBDeduction> deductions(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    market::WBDeduction& d = deductions[static_cast<std::size_t>(i)];
    // The day stops at 28, which keeps it valid in every month, and the latest date is 28
    // December. Index 13 gives 2024-02-14T13:13:00Z. The four remainders repeat together after 840
    // records, so many records share a timestamp and it cannot tell them apart; the two shk
    // numbers do.
    d.dtBonus = fmt::format("2024-{:02}-{:02}T{:02}:{:02}:00Z", i % 12 + 1, i % 28 + 1, i % 24, i % 60);
    // Wraps after 5000, so 100 000 deductions give each product 20 rows and the 10 000 of the
    // store step give it two.
    d.nmId = 100'000 + i % 5000;
    // Grows with the index and so is distinct for every record; it also lies beyond the 32-bit
    // range, as does the number in newSku.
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
    // Runs from 100.5 to 199.5 and then starts again; index 250 gives 150.5.
    d.bonusSumm = 100.5 + i % 100;
    d.bonusType = "Подмена товара";
    d.photoUrls = {fmt::format("https://static-basket-01.wb.ru/vol1/{}/1.jpg", i),
                   fmt::format("https://static-basket-01.wb.ru/vol1/{}/2.jpg", i)};
  }
  return deductions;
}

// As the stored copy holds them.
std::string stored_copy() { return market::write_wb_deduction_list(generated_deductions(deduction_count)); }

// Penalties spread over 2024, with three photos each.
std::vector<market::WBMeasurementPenalty> generated_penalties(int count) {
  std::vector<market::WBMeasurementPenalty> penalties(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    market::WBMeasurementPenalty& p = penalties[static_cast<std::size_t>(i)];
    // Distinct for every penalty, unlike nmId on the next line, which returns to its first value
    // after 5000 records.
    p.dimId = 90'000'000 + i;
    p.nmId = 9'000'000'000 + i % 5000;
    p.subjectName = "Костюмы спортивные";
    p.prcOver = 130.71;
    p.volume = 6.47;
    p.width = 7;
    p.length = 28;
    p.height = 33;
    p.photoUrls = {fmt::format("https://b/{}/1.webp", i), fmt::format("https://b/{}/2.webp", i),
                   fmt::format("https://b/{}/3.webp", i)};
    // Month and day are formed as for the deductions but the time stays at midnight, so only 84
    // different dates occur. Index 83 gives the latest of them, 2024-12-28.
    p.dtBonus = fmt::format("2024-{:02}-{:02}T00:00:00Z", i % 12 + 1, i % 28 + 1);
    p.isValid = true;
    p.penaltyAmount = 50.0 + i % 900;
  }
  return penalties;
}

// `work(connection)` inside one transaction, as the materialisation runs its upserts.
template <class Work>
std::expected<std::uint64_t, sqlite::Error> in_one_transaction(db::Database& database, Work work) {
  // The callback works on the connection it is handed, so its statements fall inside the
  // transaction begun here. Its result is passed on unchanged, and an error at any stage ends the
  // call with that error.
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::uint64_t, sqlite::Error> {
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    auto done = work(connection);
    // A failed callback returns before the commit is reached, so the commit covers only work that
    // succeeded as a whole.
    if (!done) return done;
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return done;
  });
}

// The baseline insert: a plain INSERT of the same columns, prepared once.
std::expected<std::uint64_t, sqlite::Error> bare_insert(sqlite::Connection& connection,
                                                        const std::vector<WbDeductionRow>& rows) {
  // The column list and the placeholder count both come from the record's own field table, so a
  // field added to the row type reaches the statement without an edit here.
  const auto& table = WbDeductionRow::json_table();
  auto statement = connection.prepare(fmt::format("INSERT INTO wb_deductions ({}) VALUES ({})",
                                                  sqlite::column_list(table), sqlite::numbered_placeholders(table.fields().size())));
  if (!statement) return std::unexpected(statement.error());
  for (const auto& row : rows) {
    // A named local, because the span passed to bind only points at these values; they stay alive
    // until the row has been run.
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
  // Uses the same column list as the insert, so the statement asks for all the record's fields
  // although none is read here.
  auto statement = connection.prepare(
      fmt::format("SELECT {} FROM wb_deductions WHERE seller_id = ?1 AND dt_bonus >= ?2 AND dt_bonus <= ?3 "
                  "ORDER BY dt_bonus DESC",
                  sqlite::column_list(WbDeductionRow::json_table())));
  if (!statement) return std::unexpected(statement.error());
  // The dates compare as text. The plain day sorts before any time on 1 January, and the upper
  // bound carries a time because a bare 2024-12-31 would sort before every timestamp of that day.
  if (auto bound = statement->bind({1, "2024-01-01", "2024-12-31T23:59:59Z"}); !bound) {
    return std::unexpected(bound.error());
  }
  std::uint64_t rows = 0;
  // A step answers an error, true for a row or false at the end, so the count is returned only
  // after the last row has been passed.
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(stepped.error());
    if (!*stepped) return rows;
    ++rows;
  }
}

// Each stage feeds the next: text to records, records to rows, rows to the table, table to the
// list. The counters time single stages, while the benchmark's own time covers the whole loop
// body, vault set-up and baselines included.
void BM_DeductionsFromStoredCopyToList(benchmark::State& state) {
  const std::string stored = stored_copy();
  const std::optional<std::string> sha = std::string(64, 'a');
  for (auto _ : state) {
    // A new vault for each iteration, so that the first insert meets an empty table.
    bench::GeneratedVault vault{"compliance-bench", "", bench::Schema::current_vault};
    if (!vault.database()) return state.SkipWithError("vault set-up failed");

    // The generic parse reads the same text as the typed read after it, which makes their ratio
    // the cost of building records. DoNotOptimize keeps the unused result from being optimised
    // away.
    const double parse_ms = bench::milliseconds_of([&] { benchmark::DoNotOptimize(json::read<json::Value>(stored, json::Use::stored_data)); });
    std::expected<std::vector<market::WBDeduction>, json::ReadError> records;
    const double read_ms = bench::milliseconds_of([&] { records = market::read_wb_deduction_list(stored); });
    if (!records || records->size() != deduction_count) return state.SkipWithError("read failed");

    std::vector<WbDeductionRow> rows;
    const double map_ms = bench::milliseconds_of([&] {
      // Reserving first keeps regrowth of the vector from being repeated inside the mapping time.
      rows.reserve(records->size());
      // The result is dereferenced directly, which relies on every generated record mapping to a
      // row.
      for (const auto& record : *records) rows.push_back(*map_deduction_row(record, "2025-01-01T00:00:00+00:00", sha, 1));
    });

    std::expected<std::uint64_t, sqlite::Error> bare_inserted, upserted;
    const double bare_insert_ms = bench::milliseconds_of([&] {
      // The baseline goes through the same transaction helper as the upsert, so begin and commit
      // weigh on both sides of the ratio.
      bare_inserted = in_one_transaction(*vault.database(), [&](sqlite::Connection& c) { return bare_insert(c, rows); });
    });
    if (!bare_inserted) return state.SkipWithError(bare_inserted.error().message.c_str());
    (void)vault.database()->with_connection([](sqlite::Connection& c) { return c.execute_batch("DELETE FROM wb_deductions"); });
    // The baseline's rows are deleted just before this, so the upsert is timed writing new rows
    // rather than updating existing ones. The rows it leaves are those that both selects below
    // read.
    const double upsert_ms = bench::milliseconds_of([&] {
      upserted =
          in_one_transaction(*vault.database(), [&](sqlite::Connection& c) { return upsert_wb_deductions(c, rows); });
    });
    if (!upserted || *upserted != deduction_count) return state.SkipWithError("upsert failed");

    std::expected<std::uint64_t, sqlite::Error> selected;
    const double bare_select_ms =
        bench::milliseconds_of([&] { selected = vault.database()->with_connection([](sqlite::Connection& c) { return bare_select(c); }); });
    RowList<WbDeductionRow> listed;
    // Takes plain days where the bare select takes a timestamp as its end; the check below
    // requires both to find all the rows.
    const double list_ms =
        bench::milliseconds_of([&] { listed = list_wb_deductions(*vault.database(), "2024-01-01", "2024-12-31", 1); });
    if (!selected || !listed || listed->size() != deduction_count || *selected != deduction_count) {
      return state.SkipWithError("list failed");
    }

    state.counters["read_ms"] = read_ms;
    // A ratio of two times from the same iteration: a read of 300 ms beside a parse of 200 ms
    // gives 1.5. Counters are assigned, not added, so the figures reported are those of the last
    // iteration.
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

// Also the number of notifications the store step must report, one for each record.
constexpr int step_count = 10'000;

// The baseline of a store step: the same rows, one bare INSERT statement each, autocommitted.
template <class Row>
double bare_inserts_ms(db::Database& database, std::string_view table_name, const std::vector<Row>& rows) {
  // The table's name comes from the caller and its columns from Row, so the two have to belong
  // together. The statement text is built once, before the clock starts.
  const auto& table = Row::json_table();
  const std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", table_name, sqlite::column_list(table),
                                      sqlite::numbered_placeholders(table.fields().size()));
  return bench::milliseconds_of([&] {
    // Each row enters with_connection on its own and passes the SQL text again, to match a store
    // step that locks and prepares for every record.
    for (const Row& row : rows) {
      (void)database.with_connection([&](sqlite::Connection& c) {
        const auto values = sqlite::record_params(row);
        return c.execute(sql, std::span<const sqlite::Param>(values));
      });
    }
  });
}

void BM_StoreStep(benchmark::State& state) {
  // Argument 0 selects penalties and 1 deductions; the same flag later picks the matching baseline
  // and the label.
  const bool penalties = state.range(0) == 0;
  const auto penalty_records = generated_penalties(step_count);
  const auto deduction_records = generated_deductions(step_count);
  const std::string stamp = "2025-01-01T00:00:00+00:00";
  for (auto _ : state) {
    // The vault must be new in every iteration, since the check below expects a notification
    // created for every record.
    bench::GeneratedVault vault{"compliance-bench", "", bench::Schema::current_vault};
    if (!vault.database()) return state.SkipWithError("vault set-up failed");
    ComplianceSyncResult result;
    const double step_ms = bench::milliseconds_of([&] {
      if (penalties) {
        store_penalties(*vault.database(), vault.folder(), penalty_records, "2024-01-01T00:00:00Z",
                        "2024-12-31T00:00:00Z", 1, stamp, result);
      } else {
        store_deductions(*vault.database(), vault.folder(), deduction_records, "2024-01-01T00:00:00Z",
                         "2024-12-31T00:00:00Z", 1, stamp, result);
      }
    });
    // The store functions report through result, so this is where a failure shows: either a
    // warning was added or fewer notifications were created than records given.
    if (!result.warnings.empty() || result.notifications_created != step_count) {
      return state.SkipWithError("store step failed");
    }
    (void)vault.database()->with_connection([](sqlite::Connection& c) {
      // Both tables are cleared whichever variant ran, because the baseline writes the same
      // records again and would otherwise meet the rows of the step.
      return c.execute_batch("DELETE FROM wb_penalties; DELETE FROM wb_deductions;");
    });
    double bare_ms = 0;
    if (penalties) {
      std::vector<WbPenaltyRow> rows;
      // Mapping happens before the timed call, so the baseline holds the inserts alone, while the
      // step's time includes whatever it does to turn records into rows.
      for (const auto& record : penalty_records) rows.push_back(*map_penalty_row(record, stamp, std::nullopt, 1));
      bare_ms = bare_inserts_ms(*vault.database(), "wb_penalties", rows);
    } else {
      std::vector<WbDeductionRow> rows;
      for (const auto& record : deduction_records) rows.push_back(*map_deduction_row(record, stamp, std::nullopt, 1));
      bare_ms = bare_inserts_ms(*vault.database(), "wb_deductions", rows);
    }
    state.counters["step_ms"] = step_ms;
    state.counters["step_vs_bare_inserts"] = step_ms / bare_ms;
  }
  state.SetLabel(penalties ? "penalties" : "deductions");
  state.SetItemsProcessed(state.iterations() * step_count);
}
BENCHMARK(BM_StoreStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr int summary_rows = 100'000;

// 100 000 rows a table over 2024, written in one transaction.
bool fill_five_tables(db::Database& database) {
  std::vector<WbPenaltyRow> penalties;
  std::vector<WbWarehouseMeasurementRow> measurements;
  std::vector<WbDeductionRow> deductions;
  std::vector<WbGoodsLabelingRow> fines;
  std::vector<WbAntifraudOrderRow> orders;
  for (int i = 0; i < summary_rows; ++i) {
    // Again no day above 28, so every row falls within the year that the summary asks for.
    const std::string day = fmt::format("2024-{:02}-{:02}", i % 12 + 1, i % 28 + 1);
    const std::string instant = day + "T00:00:00Z";
    // The index serves as an identifier in all five row types, which keeps the rows distinct; rows
    // merged by an upsert would lower the counts.
    penalties.push_back({.dim_id = i, .nm_id = i % 5000, .dt_bonus = instant, .penalty_amount = 1.5, .seller_id = 1,
                         .synced_at = "s"});
    measurements.push_back({.dim_id = i, .nm_id = i % 5000, .dt = instant, .seller_id = 1, .synced_at = "s"});
    deductions.push_back({.dt_bonus = instant, .nm_id = i, .old_shk_id = i, .new_shk_id = i, .bonus_summ = 2.5,
                          .seller_id = 1, .synced_at = "s"});
    fines.push_back({.amount = 3.5, .date = instant, .income_id = i, .nm_id = i, .shk_id = i, .seller_id = 1,
                     .synced_at = "s"});
    // These rows carry plain days instead of timestamps, so the bare query compares them with
    // plain days too.
    orders.push_back({.nm_id = i, .sum = 4.5, .date_from = day, .date_to = day, .seller_id = 1, .synced_at = "s"});
  }
  const auto filled =
      in_one_transaction(database, [&](sqlite::Connection& c) -> std::expected<std::uint64_t, sqlite::Error> {
        // All five upserts run, in the order written, while the list is being built; the loop only
        // looks at their results afterwards. An error returned from it still prevents the commit.
        for (auto written : {upsert_wb_penalties(c, penalties), upsert_wb_warehouse_measurements(c, measurements),
                             upsert_wb_deductions(c, deductions), upsert_wb_goods_labeling(c, fines),
                             upsert_wb_antifraud_orders(c, orders)}) {
          if (!written) return written;
        }
        return summary_rows;
      });
  return filled.has_value();
}

// The bare SQL of the summary: three sums and five counts with plain comparisons.
std::expected<double, sqlite::Error> bare_summary(sqlite::Connection& c) {
  double total = 0;
  // The bound ending in T99 sorts as text after any time of the last day, such as
  // 2024-12-31T23:59:59Z. The last query instead keeps rows whose span from date_from to date_to
  // overlaps the year.
  for (const char* sql : {
           "SELECT TOTAL(penalty_amount) FROM wb_penalties WHERE seller_id = 1 AND dt_bonus >= '2024-01-01' AND dt_bonus <= '2024-12-31T99'",
           "SELECT TOTAL(bonus_summ) FROM wb_deductions WHERE seller_id = 1 AND dt_bonus >= '2024-01-01' AND dt_bonus <= '2024-12-31T99'",
           "SELECT TOTAL(amount) FROM wb_goods_labeling WHERE seller_id = 1 AND date >= '2024-01-01' AND date <= '2024-12-31T99'",
           "SELECT count(*) FROM wb_penalties WHERE seller_id = 1 AND dt_bonus >= '2024-01-01' AND dt_bonus <= '2024-12-31T99'",
           "SELECT count(*) FROM wb_deductions WHERE seller_id = 1 AND dt_bonus >= '2024-01-01' AND dt_bonus <= '2024-12-31T99'",
           "SELECT count(*) FROM wb_warehouse_measurements WHERE seller_id = 1 AND dt >= '2024-01-01' AND dt <= '2024-12-31T99'",
           "SELECT count(*) FROM wb_goods_labeling WHERE seller_id = 1 AND date >= '2024-01-01' AND date <= '2024-12-31T99'",
           "SELECT TOTAL(sum) FROM wb_antifraud_orders WHERE seller_id = 1 AND date_to >= '2024-01-01' AND date_from <= '2024-12-31'",
       }) {
    // TOTAL gives 0.0 over no rows where SUM would give null, so each query yields a number. Sums
    // and counts are added together only to use every result; the caller checks just for an error.
    auto value = c.query_one(sql, {}, sqlite::first_column<double>);
    if (!value) return std::unexpected(value.error());
    total += *value;
  }
  return total;
}

void BM_ComplianceSummaryOfAYear(benchmark::State& state) {
  // Filled once, outside the loop, so the 500 000 inserts stay out of the benchmark's time.
  // Declared before app_state, the vault is also destroyed after it.
  bench::GeneratedVault vault{"compliance-bench", "", bench::Schema::current_vault};
  if (!vault.database() || !fill_five_tables(*vault.database())) return state.SkipWithError("vault set-up failed");
  app::AppState app_state;
  app_state.db = vault.shared_database();
  for (auto _ : state) {
    std::expected<ComplianceSummary, std::string> summary;
    const double summary_ms = bench::milliseconds_of([&] { summary = get_compliance_summary("2024-01-01", "2024-12-31", app_state); });
    // The penalty count must equal the rows written, which shows that the summary covered the
    // whole year before its time is compared.
    if (!summary || summary->penalties_count != summary_rows) return state.SkipWithError("summary failed");
    std::expected<double, sqlite::Error> bare;
    const double bare_ms = bench::milliseconds_of([&] { bare = vault.database()->with_connection(bare_summary); });
    if (!bare) return state.SkipWithError(bare.error().message.c_str());
    state.counters["summary_ms"] = summary_ms;
    state.counters["summary_vs_bare_sql"] = summary_ms / bare_ms;
  }
}
BENCHMARK(BM_ComplianceSummaryOfAYear)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quillon::compliance

// Defines main, so it has to stand outside the namespaces. The BENCHMARK lines above register
// their functions during static initialisation, before main runs them.
BENCHMARK_MAIN();
