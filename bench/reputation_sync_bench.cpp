// The reputation sync under load against the in-process fake marketplace, at a fake clock (the
// pauses and the host's pacing are recorded, not waited): 20 000 unanswered reviews in four pages
// of 5 000, 2 000 answered reviews and 5 000 answered questions. Each piece is timed with the peak
// of live heap bytes above its start, beside a baseline of the same run:
//
// - fetch: the paged download of the 20 000 reviews, decoding and raw puts included, beside the
//   generic parse of the same pages;
// - raw puts: the five page copies put anew, beside bare zstd of the same bodies at the store's level;
// - mapping: the 20 000 rows, beside a plain copy of the records;
// - upsert: the rows in one transaction, as the store runs them, beside a bare INSERT of the same
//   rows prepared once, in one transaction;
// - notifications: one offer per low-rated review (13 334), each its own lock and statement, beside
//   a bare INSERT of the same rows prepared once, autocommitted one by one;
// - the whole run with its five lists, rating and response queue.

#include <zstd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/db/notifications.h"
#include "app/reputation/mapper.h"
#include "app/reputation/notifications.h"
#include "app/reputation/run.h"
#include "app/reputation/store/reputation_store.h"
#include "app/reputation/sync.h"
#include "app/responses/queue_building.h"
#include "app/wb_client.h"
#include "bench/support/generated_vault.h"
#include "bench/support/heap/heap_counter.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "core/sqlite/record_params.h"
#include "core/sqlite/transaction.h"
#include "core/time/fake_clock.h"
#include "market/wb/hosts.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "vault/raw_store/raw_blob.h"

namespace quillon::reputation {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t unanswered_reviews = 20'000;
constexpr std::size_t page_size = 5'000;
constexpr double mebibyte = 1024.0 * 1024.0;
const std::string stamp = "2024-05-15T09:00:00+00:00";

// The fake with the bench's lists, behind the token "T", and a client pointed at it.
class BenchMarketplace {
 public:
  BenchMarketplace() {
    auto started = fakes::FakeWb::start({.token = "T"});
    if (!started) return;
    fake_ = std::move(*started);
    ::setenv(market::wb_base_url_variable, fake_->base_url().c_str(), 1);
    if (auto made = create_wb_adapter(nullptr)) client_.emplace(std::move(*made));
  }
  ~BenchMarketplace() { ::unsetenv(market::wb_base_url_variable); }
  BenchMarketplace(const BenchMarketplace&) = delete;
  BenchMarketplace& operator=(const BenchMarketplace&) = delete;

  // None when the fake or the client could not be made.
  const market::WildberriesAdapter* client() const { return client_ ? &*client_ : nullptr; }

  // Puts the lists in front of the routes for one run.
  bool script_lists() {
    if (!fake_) return false;
    fake_->reset();
    return list("/api/v1/feedbacks", "false", "feedbacks/api.v1.feedbacks.unanswered.json", unanswered_reviews) &&
           list("/api/v1/feedbacks", "true", "feedbacks/api.v1.feedbacks.json", 2'000) &&
           list("/api/v1/questions", "true", "feedbacks/api.v1.questions.answered.json", 5'000);
  }

 private:
  // Enough answers for every page, the last one empty or short.
  bool list(std::string_view path, std::string_view answered, std::string_view fixture, std::size_t length) {
    const std::size_t pages = length / page_size + 1;
    return fake_
        ->script_json(fmt::format(R"({{"method":"GET","role":"feedbacks","path":"{}","query":"isAnswered={}",)"
                                  R"("answers":[{{"fixture":"{}","list_length":{},"repeat":{}}}]}})",
                                  path, answered, fixture, length, pages))
        .has_value();
  }

  std::unique_ptr<fakes::FakeWb> fake_;
  std::optional<market::WildberriesAdapter> client_;
};

// One iteration's setting: a fake clock at 2024-05-15 09:00 UTC, a migrated vault and the lists.
struct Iteration {
  explicit Iteration(std::string_view name, BenchMarketplace& marketplace)
      : vault(name, "", bench::Schema::current_vault), ready(vault.database() && marketplace.script_lists()) {}

  time::FakeClock clock{time::UtcInstant{std::chrono::sys_days{std::chrono::year{2024} / 5 / 15}} + 9h};
  time::ScopedClock clock_in_use{clock};
  bench::GeneratedVault vault;
  bool ready;
};

// The work's time and its heap peak above its start, in MiB.
template <class Work>
std::pair<double, double> measured(Work&& work) {
  const std::size_t before = bench::start_heap_peak();
  const double ms = bench::milliseconds_of(work);
  return {ms, static_cast<double>(bench::peak_heap_bytes() - before) / mebibyte};
}

enum class Commit { each_row, one_transaction };

// The same rows through a plain INSERT of their columns, prepared once; the failure's text when
// one fails.
template <class Row>
std::expected<double, std::string> bare_inserts_ms(db::Database& database, std::string_view table_name,
                                                   const std::vector<Row>& rows, Commit commit) {
  const auto& table = Row::json_table();
  const std::string sql = fmt::format("INSERT INTO {} ({}) VALUES ({})", table_name, sqlite::column_list(table),
                                      sqlite::numbered_placeholders(table.fields().size()));
  std::expected<void, sqlite::Error> done;
  const double ms = bench::milliseconds_of([&] {
    done = database.with_connection([&](sqlite::Connection& c) -> std::expected<void, sqlite::Error> {
      std::optional<sqlite::Transaction> transaction;
      if (commit == Commit::one_transaction) {
        auto begun = sqlite::Transaction::begin_deferred(c);
        if (!begun) return std::unexpected(begun.error());
        transaction.emplace(std::move(*begun));
      }
      auto statement = c.prepare(sql);
      if (!statement) return std::unexpected(statement.error());
      for (const Row& row : rows) {
        const auto values = sqlite::record_params(row);
        if (auto bound = statement->bind(std::span<const sqlite::Param>(values)); !bound) {
          return std::unexpected(bound.error());
        }
        if (auto ran = statement->run(); !ran) return std::unexpected(ran.error());
      }
      if (transaction) return transaction->commit();
      return {};
    });
  });
  if (!done) return std::unexpected(done.error().message);
  return ms;
}

void BM_UnansweredReviewsPieceByPiece(benchmark::State& state) {
  BenchMarketplace marketplace;
  const market::WildberriesAdapter* client = marketplace.client();
  for (auto _ : state) {
    Iteration iteration("reputation-sync-bench", marketplace);
    if (!client || !iteration.ready) return state.SkipWithError("set-up failed");
    bench::GeneratedVault& vault = iteration.vault;
    db::Database& database = *vault.database();
    ReputationSyncResult result;

    std::expected<std::vector<market::WBFeedback>, std::string> records;
    const auto [fetch_ms, fetch_mb] = measured([&] {
      records = fetch_feedbacks(database, vault.folder(), *client, "T", {}, 1, result);
    });
    if (!records || records->size() != unanswered_reviews) return state.SkipWithError("fetch failed");
    std::vector<std::string> pages;
    for (std::size_t start = 0; start <= records->size(); start += page_size) {
      const auto end = std::min(start + page_size, records->size());
      pages.push_back(market::write_wb_feedbacks({records->begin() + static_cast<std::ptrdiff_t>(start),
                                                  records->begin() + static_cast<std::ptrdiff_t>(end)}));
    }
    const double parse_ms = bench::milliseconds_of([&] {
      for (const auto& page : pages) benchmark::DoNotOptimize(json::read<json::Value>(page, json::Use::stored_data));
    });

    const auto [raw_ms, raw_mb] = measured([&] {
      for (std::size_t i = 0; i < pages.size(); ++i) {
        raw_put(database, vault.folder(), "wb_feedbacks", "v1", fmt::format("bench-{}", i), pages[i], 1, result);
      }
    });
    const double zstd_ms = bench::milliseconds_of([&] {
      for (const auto& page : pages) {
        std::string frame(ZSTD_compressBound(page.size()), '\0');
        benchmark::DoNotOptimize(
            ZSTD_compress(frame.data(), frame.size(), page.data(), page.size(), vault::raw_compression_level));
      }
    });

    std::vector<WbReviewRow> rows;
    const auto [map_ms, map_mb] = measured([&] {
      rows.reserve(records->size());
      for (const auto& record : *records) rows.push_back(map_feedback_to_review(record, stamp, std::string(64, 'a'), 1));
    });
    const double copy_ms = bench::milliseconds_of([&] { benchmark::DoNotOptimize(std::vector<market::WBFeedback>(*records)); });

    std::expected<std::int64_t, sqlite::Error> upserted;
    const auto [upsert_ms, upsert_mb] = measured([&] { upserted = upsert_wb_reviews(database, rows); });
    if (!upserted || static_cast<std::size_t>(*upserted) != rows.size()) return state.SkipWithError("upsert failed");
    (void)database.with_connection([](sqlite::Connection& c) { return c.execute_batch("DELETE FROM wb_reviews"); });
    const auto insert_ms = bare_inserts_ms(database, "wb_reviews", rows, Commit::one_transaction);
    if (!insert_ms) return state.SkipWithError(insert_ms.error().c_str());

    std::vector<db::NewNotification> notifications;
    const auto [notify_ms, notify_mb] = measured([&] {
      for (const auto& row : rows) {
        auto notification = build_review_notification(row, stamp);
        if (!notification) continue;
        if (db::insert_notification(database, *notification)) notifications.push_back(std::move(*notification));
      }
    });
    (void)database.with_connection([](sqlite::Connection& c) { return c.execute_batch("DELETE FROM notifications"); });
    std::int64_t next_id = 0;
    for (auto& notification : notifications) notification.id = ++next_id;
    const auto bare_notify_ms = bare_inserts_ms(database, "notifications", notifications, Commit::each_row);
    if (!bare_notify_ms) return state.SkipWithError(bare_notify_ms.error().c_str());
    if (!result.warnings.empty()) return state.SkipWithError(result.warnings.front().c_str());

    state.counters["fetch_ms"] = fetch_ms;
    state.counters["fetch_peak_mb"] = fetch_mb;
    state.counters["fetch_vs_parse"] = fetch_ms / parse_ms;
    state.counters["raw_puts_ms"] = raw_ms;
    state.counters["raw_puts_peak_mb"] = raw_mb;
    state.counters["raw_puts_vs_zstd"] = raw_ms / zstd_ms;
    state.counters["map_ms"] = map_ms;
    state.counters["map_peak_mb"] = map_mb;
    state.counters["map_vs_copy"] = map_ms / copy_ms;
    state.counters["upsert_ms"] = upsert_ms;
    state.counters["upsert_peak_mb"] = upsert_mb;
    state.counters["upsert_vs_insert"] = upsert_ms / *insert_ms;
    state.counters["notifications"] = static_cast<double>(notifications.size());
    state.counters["notify_ms"] = notify_ms;
    state.counters["notify_peak_mb"] = notify_mb;
    state.counters["notify_vs_insert"] = notify_ms / *bare_notify_ms;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(unanswered_reviews));
}
BENCHMARK(BM_UnansweredReviewsPieceByPiece)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WholeRun(benchmark::State& state) {
  // The run hands its unanswered reviews to the answer queue, as the application's start has it.
  responses::fill_unanswered_reviews_slot();
  BenchMarketplace marketplace;
  const market::WildberriesAdapter* client = marketplace.client();
  for (auto _ : state) {
    Iteration iteration("reputation-run-bench", marketplace);
    if (!client || !iteration.ready) return state.SkipWithError("set-up failed");
    bench::GeneratedVault& vault = iteration.vault;
    ReputationSyncResult result;
    const auto [run_ms, run_mb] =
        measured([&] { result = run_reputation_sync(*vault.database(), vault.folder(), {}, *client, "T", 1); });
    if (!result.warnings.empty()) return state.SkipWithError(result.warnings.front().c_str());
    state.counters["run_ms"] = run_ms;
    state.counters["run_peak_mb"] = run_mb;
    state.counters["reviews"] = static_cast<double>(result.reviews_unanswered.inserted + result.reviews_answered.inserted);
    state.counters["questions"] =
        static_cast<double>(result.questions_unanswered.inserted + result.questions_answered.inserted);
  }
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace quillon::reputation

BENCHMARK_MAIN();
