// A full page of 5 000 reviews (about 10 MB of JSON) as the reputation synchronisation handles it:
// read straight into the records, written back for the raw store, mapped into rows and upserted
// into a vault already holding 200 000 reviews. Each step runs its baseline in the same run (a tree
// parse and dump by nlohmann-json; the bare SQLite insert of the same rows) and reports the ratio.

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/reputation/mapper.h"
#include "app/reputation/store/reputation_store.h"
#include "bench/support/generated_vault.h"
#include "market/records/feedbacks/envelope.h"

namespace quillon {
namespace {

// Also the number of items that report counts per iteration, so each benchmark must handle exactly
// one page per round.
constexpr int page_size = 5000;
constexpr int stored_reviews = 200'000;

// Doubled braces are fmt escapes for single JSON braces. For i = 7 the id is fb0000007, the rating
// 3, the minute 07 and nmId 1007. The phrase repeated twenty times gives each review a text of 680
// characters.
std::string feedback_text(int i) {
  std::string text;
  for (int word = 0; word < 20; ++word) text += "Отличная футболка, размер подошёл ";
  return fmt::format(
      R"({{"id":"fb{:07}","text":"{}","pros":"Удобный","cons":"Нет","productValuation":{},)"
      R"("createdDate":"2024-09-26T10:{:02}:48+03:00","answer":{{"text":"Спасибо!","state":"wbRu","editable":false}},)"
      R"("state":"wbRu","productDetails":{{"imtId":123456789,"nmId":{},"productName":"ВАЗ",)"
      R"("supplierArticle":"DP02/черный","supplierName":"ГП Реклама и услуги","brandName":"Бест Трикотаж","size":"0"}},)"
      R"("video":{{"previewImage":"https://videofeedback01.wbbasket.ru/x/preview.webp",)"
      R"("link":"https://videofeedback01.wbbasket.ru/x/index.m3u8","durationSec":10}},"wasViewed":true,)"
      R"("photoLinks":[{{"fullSize":"https://feedback04.wbbasket.ru/a/fs.jpg","miniSize":"https://feedback04.wbbasket.ru/a/ms.jpg"}}],)"
      R"("userName":"Николай","matchingSize":"ok","isAbleSupplierFeedbackValuation":false,"supplierFeedbackValuation":1,)"
      R"("isAbleSupplierProductValuation":false,"supplierProductValuation":2,"isAbleReturnProductOrders":false,)"
      R"("returnProductOrdersDate":"2024-08-20T16:39:49Z","bables":["цена","качество"],"lastOrderShkId":123456789,)"
      R"("lastOrderCreatedAt":"2024-08-12T10:20:48+03:00","color":"colorless","subjectId":219,)"
      R"("subjectName":"Футболки-поло","parentFeedbackId":null,"childFeedbackId":"bIjTCZDvJni7NGnLbUlf"}})",
      i, text, 1 + i % 5, i % 60, 1000 + i % 300);
}

// Built once and kept for the whole process, so the benchmarks read identical bytes. The comma
// goes before each review but the first, which keeps the array valid JSON.
const std::string& page_body() {
  static const std::string body = [] {
    std::string text = R"({"data":{"countUnanswered":52,"countArchive":1000,"feedbacks":[)";
    for (int i = 0; i < page_size; ++i) text += (i > 0 ? "," : "") + feedback_text(i);
    return text + R"(]},"error":false,"errorText":"","additionalErrors":null})";
  }();
  return body;
}

// Parses the page afresh on each call. Callers do this before their loops, so it does not count
// towards their timings.
std::vector<market::WBFeedback> page_records() {
  return market::read_wb_feedback_envelope<market::WBFeedbacksListData>(page_body()).value().data.feedbacks;
}


// Records per second, and the step's time against its baseline's, each timed once more after the loop.
void report(benchmark::State& state, double step_ms, double baseline_ms) {
  // Three iterations over the page count as 15,000 reviews.
  state.SetItemsProcessed(state.iterations() * page_size);
  state.counters["step_ms"] = step_ms;
  state.counters["baseline_ms"] = baseline_ms;
  // Above 1 the step is slower than its baseline; at 2 it takes twice as long.
  state.counters["ratio"] = step_ms / baseline_ms;
}

void BM_ReadFeedbackPage(benchmark::State& state) {
  const std::string& body = page_body();
  // One lambda serves both the loop and the single timing in report, so both measure the same
  // work.
  const auto read = [&] {
    return market::read_wb_feedback_envelope<market::WBFeedbacksListData>(body);
  };
  for (auto _ : state) {
    auto page = read();
    // Returning here leaves before report, so a failed read yields an error and no counters.
    if (!page) return state.SkipWithError(page.error().text().c_str());
    benchmark::DoNotOptimize(page);
  }
  // Both sides parse the same body; the baseline builds a generic tree, while the step fills typed
  // records.
  report(state, bench::milliseconds_of([&] { benchmark::DoNotOptimize(read()); }),
         bench::milliseconds_of([&] { benchmark::DoNotOptimize(nlohmann::json::parse(body)); }));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_ReadFeedbackPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFeedbackPage(benchmark::State& state) {
  const auto records = page_records();
  const auto write = [&] { benchmark::DoNotOptimize(market::write_wb_feedbacks(records)); };
  for (auto _ : state) write();
  // The tree comes from the writer's own output, not from page_body, so dump serialises the same
  // fields that the writer does. Parsing it stays outside both timings.
  const nlohmann::json tree = nlohmann::json::parse(market::write_wb_feedbacks(records));
  report(state, bench::milliseconds_of(write), bench::milliseconds_of([&] { benchmark::DoNotOptimize(tree.dump()); }));
}
BENCHMARK(BM_WriteFeedbackPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// A migrated vault that already holds a history of reviews.
std::string stored_history() {
  // The recursion counts from 1 to stored_reviews. Row 1 becomes old1 with nm_id 1001, rating 2
  // and date 2023-02-02. Days stop at 28, so each date exists in its month. The old prefix keeps
  // these ids apart from those inserted later.
  return fmt::format(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
      "INSERT INTO wb_reviews (id, nm_id, rating, text, created_date, answer_state, was_viewed, seller_id, "
      "synced_at) SELECT 'old' || i, 1000 + i % 300, 1 + i % 5, 'Старый отзыв ' || i, "
      "printf('2023-%02d-%02dT10:00:00Z', 1 + i % 12, 1 + i % 28), 'wbRu', 1, 1, '2024-01-01' FROM n;",
      stored_reviews);
}

// The same rows through the bare SQLite interface on a second connection: one prepared insert of
// the 34 columns in one transaction, under ids of their own so that they are new rows too.
double bare_insert_ms(const std::filesystem::path& path, const std::vector<reputation::WbReviewRow>& rows) {
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  // Without a column list, SQLite matches values to the table's columns by position and needs one
  // for each. A changed wb_reviews schema therefore means changing the 34 here and the column
  // numbers below together.
  std::string sql = "INSERT INTO wb_reviews VALUES (?1";
  for (int i = 2; i <= 34; ++i) sql += fmt::format(", ?{}", i);
  sql += ")";
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr);
  // An absent value is bound as NULL. SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding
  // does not depend on the lifetime of the per-row array.
  const auto text = [&](int index, const std::optional<std::string>& value) {
    if (value) {
      sqlite3_bind_text(statement, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(statement, index);
    }
  };
  // Taking an optional lets plain numbers, flags and optional fields go through the same helper.
  const auto integer = [&](int index, std::optional<std::int64_t> value) {
    if (value) {
      sqlite3_bind_int64(statement, index, *value);
    } else {
      sqlite3_bind_null(statement, index);
    }
  };
  // Opening and preparing stay outside the timer; the commit is inside it, so the cost of making
  // the rows durable counts.
  const double ms = bench::milliseconds_of([&] {
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& row : rows) {
      // A statement that has been stepped must be reset before it accepts new bindings. Reset
      // keeps the old values, so all 34 parameters are bound again for each row, NULLs included.
      sqlite3_reset(statement);
      const std::optional<std::string> texts[] = {
          "bare-" + row.id, row.text, row.pros, row.cons, row.user_name, row.created_date, row.answer_text,
          row.answer_state, row.answer_create_date, row.photo_links_json, row.video_link, row.video_preview,
          row.matching_size, row.order_status, row.bables_json, row.product_name, row.supplier_article,
          row.brand_name, row.size, row.subject_name, row.color, row.last_order_created_at, row.parent_feedback_id,
          row.child_feedback_id, row.raw_ref_sha, row.synced_at};
      // Runs parallel to texts: entry 14, bables_json, goes to column 18, because column 17 is the
      // integer was_viewed. These 26 columns and the eight integer calls below cover 1 to 34 once
      // each, so a new text needs its number at the same position.
      const int text_columns[] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 24, 25, 27,
                                  28, 29, 32, 34};
      for (std::size_t i = 0; i < std::size(texts); ++i) text(text_columns[i], texts[i]);
      integer(2, row.nm_id);
      integer(3, row.rating);
      integer(17, row.was_viewed);
      integer(23, row.subject_id);
      integer(26, row.last_order_shk_id);
      integer(30, row.supplier_feedback_valuation);
      integer(31, row.supplier_product_valuation);
      integer(33, row.seller_id);
      sqlite3_step(statement);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  });
  // The statement goes first, since sqlite3_close refuses to close a connection that still has
  // one.
  sqlite3_finalize(statement);
  sqlite3_close(raw);
  return ms;
}

void BM_MapAndUpsertFeedbackPage(benchmark::State& state) {
  // The vault and its history are set up once, before timing, and shared by all rounds, so the
  // table grows by 5,000 reviews with each.
  bench::GeneratedVault vault{"reputation-bench", stored_history(), bench::Schema::current_vault};
  if (!vault.database()) return state.SkipWithError("vault set-up failed");
  const auto records = page_records();
  std::vector<reputation::WbReviewRow> rows;
  int round = 0;
  // Every round stores new reviews, as a first synchronisation of the page does.
  const auto map_and_upsert = [&] {
    // Clearing keeps the vector's capacity, so rounds after the first do not pay for growing it
    // again.
    rows.clear();
    // The first round stores round1-fb0000000 and the next round2-fb0000000. Without the prefix,
    // later rounds would meet ids already stored and time updates instead of inserts.
    const std::string prefix = fmt::format("round{}-", ++round);
    for (const auto& record : records) {
      rows.push_back(reputation::map_feedback_to_review(record, "2025-03-01T09:15:42+00:00", "ref", 1));
      rows.back().id.insert(0, prefix);
    }
    return reputation::upsert_wb_reviews(*vault.database(), rows);
  };
  for (auto _ : state) {
    if (auto written = map_and_upsert(); !written) return state.SkipWithError(written.error().message.c_str());
  }
  // C++ does not fix which argument runs first. Either order works: the loop has already filled
  // rows, and the bare- prefix keeps the second set of ids distinct from the round ids.
  report(state, bench::milliseconds_of(map_and_upsert), bare_insert_ms(vault.database_path(), rows));
}
// The fixed count also fixes the table's growth: the loop starts at 200,000 reviews and ends at
// 215,000, so results from different runs compare at the same size.
BENCHMARK(BM_MapAndUpsertFeedbackPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
