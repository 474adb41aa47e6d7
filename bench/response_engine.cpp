// The response engine at the sizes it meets: the nine seeded rules and the seeded templates over
// 100 000 generated reviews; queue building over pages of 1 000 reviews in a vault already holding
// 100 000 audit rows and 50 000 queue entries; one sender pass of 20 answers against the fake
// marketplace. Each runs its baseline in the same run (one bare PCRE2 search of the spam pattern per
// review; the bare look-up and insert per review on a second connection; 20 bare POSTs through the
// same client) and reports the ratio.

#include <sqlite3.h>

// Must stand before pcre2.h is included: the header maps the unsuffixed names used here, such as
// pcre2_compile and pcre2_match, to the 8-bit library by this width, which suits the UTF-8 bytes
// of std::string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "app/responses/answer_sender.h"
#include "app/responses/queue_building.h"
#include "app/responses/rule_evaluation.h"
#include "app/responses/store/rules_store.h"
#include "app/responses/store/templates_store.h"
#include "app/responses/template_rendering.h"
#include "app/wb_client.h"
#include "bench/support/generated_vault.h"
#include "core/sqlite/transaction.h"
#include "market/wb/feedback_answer.h"
#include "market/wb/hosts.h"
#include "tests/fakes/fake_wb/fake_wb.h"

namespace quillon {
namespace {

constexpr int generated_reviews = 100'000;
constexpr int page_size = 1000;
constexpr int stored_audit_rows = 100'000;
constexpr int stored_queue_entries = 50'000;
constexpr int pass_entries = 20;

// (?i) covers every alternative. Of the generated reviews only the spam text can match, at its
// very start: "Купи у нас" against "купи у нас". In the other reviews the search runs to the end
// of the text and finds nothing.
const char* const spam_pattern = R"((?i)(wildberries\.ru/seller=|купи у нас|t\.me/|telegram\.me/|ozon\.ru|яндекс\.маркет))";

// Builds the same review for the same number and prefix, so runs are comparable. The fields vary
// by remainders: i = 97 gives id g0000097, nm_id 1097, rating 3, the spam text, no pros, no photo,
// an empty user name and the date 2026-12-14. Rating 1 and "smaller" share the remainder of 5, so
// they come together.
reputation::WbReviewRow generated_review(int i, const std::string& prefix = "g") {
  reputation::WbReviewRow review;
  review.id = fmt::format("{}{:07}", prefix, i);
  review.nm_id = 1000 + i % 300;
  review.rating = 1 + i % 5;
  // A multiple of 3 has no text at all, spam or not, so i = 291 is a multiple of 97 without the
  // spam text. Among the 100 000 reviews 1031 are multiples of 97 and 344 of those have no text,
  // which leaves 687 spam reviews.
  if (i % 3 != 0) review.text = i % 97 == 0 ? "Купи у нас дешевле, t.me/shop" : "Отличная футболка, размер подошёл";
  if (i % 4 == 0) review.pros = "Удобно";
  if (i % 7 == 0) review.photo_links_json = R"(["https://x/1.jpg"])";
  review.matching_size = i % 5 == 0 ? "smaller" : "ok";
  review.user_name = i % 2 == 0 ? "анна" : "";
  review.product_name = "Футболка";
  review.answer_state = "none";
  review.created_date = fmt::format("2026-12-{:02}T10:00:00Z", 1 + i % 28);
  review.synced_at = "2026-12-15T12:00:00+00:00";
  return review;
}

// The steady clock can't be set back, so a change of the system's time during a run doesn't
// distort the difference.
double elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The two times come from single runs timed by hand after the benchmark's loop, not from the
// loop's mean. Above 1 the ratio says how many times the baseline's time the step took. `items` is
// the count for one iteration.
void report(benchmark::State& state, std::int64_t items, double step_ms, double baseline_ms) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["step_ms"] = step_ms;
  state.counters["baseline_ms"] = baseline_ms;
  state.counters["ratio"] = step_ms / baseline_ms;
}

// The audit and the sent queue entries a vault in use holds.
std::string stored_history() {
  // Each recursion starts at 1 and stops once i reaches its limit, so it gives exactly that many
  // rows. The ids 'old1', 'old2' and so on never equal those of the generated pages, which begin
  // with 'p'.
  return fmt::format(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {0}) "
      "INSERT INTO response_audit (review_id, rule_id, action, actor, created_at) "
      "SELECT 'old' || i, 9, 'manual', 'system', '2026-11-01T00:00:00+00:00' FROM n;"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {1}) "
      "INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, "
      "created_at) SELECT 'old' || i, 2, 1, 'Спасибо!', '2026-11-01T00:00:00+00:00', 'sent', "
      "'2026-11-01T00:00:00+00:00' FROM n;",
      stored_audit_rows, stored_queue_entries);
}

void BM_EvaluateAndRender(benchmark::State& state) {
  bench::GeneratedVault vault{"responses-bench", "", bench::Schema::current_vault};
  const auto rules = responses::list_response_rules(*vault.database(), 1).value();
  const auto templates = responses::list_response_templates(*vault.database(), 1).value();
  std::vector<reputation::WbReviewRow> reviews;
  for (int i = 0; i < generated_reviews; ++i) reviews.push_back(generated_review(i));

  // The evaluator is built inside the timed work, just as the baseline compiles its pattern inside
  // its own. The count of rendered answers is returned so that the work has a result to keep.
  const auto evaluate_all = [&] {
    const responses::RuleEvaluator evaluator(rules);
    std::size_t rendered = 0;
    for (const auto& review : reviews) {
      const auto decision = evaluator.decide(review);
      if (!decision.template_group_id) continue;
      if (auto picked = responses::pick_template(templates, *decision.template_group_id, false)) {
        rendered += responses::render_template(picked->text, review).has_value() ? 1 : 0;
      }
    }
    return rendered;
  };
  const auto bare_search = [&] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // UTF mode reads pattern and text as characters instead of bytes, which (?i) needs to match a
    // Cyrillic capital with its small letter. No JIT compilation is asked for, so the interpreter
    // does the matching.
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(spam_pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    std::size_t found = 0;
    for (const auto& review : reviews) {
      const std::string& text = review.text ? *review.text : std::string{};
      // A negative result means no match or an error, so only found matches add 1. A review
      // without text is searched as an empty string.
      found += pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.c_str()), text.size(), 0, 0, match, nullptr) >= 0;
    }
    pcre2_match_data_free(match);
    pcre2_code_free(code);
    return found;
  };
  for (auto _ : state) benchmark::DoNotOptimize(evaluate_all());
  // The loop above feeds the library's own timing; this further run gives step_ms, and the
  // baseline follows it over the same reviews.
  auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(evaluate_all());
  const double step_ms = elapsed_ms(start);
  start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(bare_search());
  report(state, generated_reviews, step_ms, elapsed_ms(start));
}
BENCHMARK(BM_EvaluateAndRender)->Unit(benchmark::kMillisecond)->Iterations(3);

// Per review the least any queue building does: look the review up in the queue, write one audit row.
double bare_queue_ms(const std::filesystem::path& path, const std::vector<reputation::WbReviewRow>& page) {
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  // Opening the connection is left out of the time, while preparing and finalizing the statements
  // is counted.
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* lookup = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(raw, "SELECT id FROM response_queue WHERE seller_id = 1 AND review_id = ?1", -1, &lookup, nullptr);
  // No transaction is opened around the page, so each insert commits by itself and the baseline
  // includes one commit per review.
  sqlite3_prepare_v2(raw,
                     "INSERT INTO response_audit (review_id, rule_id, action, actor, created_at) "
                     "VALUES (?1, 9, 'manual', 'system', '2026-12-15T12:00:00+00:00')",
                     -1, &insert, nullptr);
  for (const auto& review : page) {
    // The prefix keeps these ids apart from those the measured step has just handled, so the
    // look-up finds no row.
    const std::string id = "bare" + review.id;
    sqlite3_bind_text(lookup, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(lookup) == SQLITE_ROW) {
    }
    // A stepped statement must be reset before it takes a new binding; without this the next
    // review's bind would fail with SQLITE_MISUSE.
    sqlite3_reset(lookup);
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(lookup);
  sqlite3_finalize(insert);
  const double ms = elapsed_ms(start);
  // Comes after both finalize calls, since sqlite3_close refuses to close a connection that still
  // has statements.
  sqlite3_close(raw);
  return ms;
}

void BM_BuildQueuePage(benchmark::State& state) {
  bench::GeneratedVault vault{"responses-bench", stored_history(), bench::Schema::current_vault};
  // Sending on with the thanks rule automatic, so that the page queues, suggests, complains and waits.
  (void)vault.database()->with_connection([](sqlite::Connection& connection) {
    return connection.execute_batch(
        "UPDATE response_rules SET action = 'auto_send' WHERE id = 2; UPDATE response_settings SET "
        "auto_send_enabled = 1");
  });
  int page_number = 0;
  // Every call gives 1 000 reviews with new ids: p0_ to p2_ in the loop's three iterations, p3_
  // for the run timed by hand. No page meets entries queued for an earlier one.
  const auto page = [&] {
    std::vector<reputation::WbReviewRow> rows;
    for (int i = 0; i < page_size; ++i) rows.push_back(generated_review(i, fmt::format("p{}_", page_number)));
    ++page_number;
    return rows;
  };
  for (auto _ : state) {
    state.PauseTiming();
    const auto rows = page();
    state.ResumeTiming();
    benchmark::DoNotOptimize(responses::build_response_queue(*vault.database(), rows, 1));
  }
  const auto rows = page();
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(responses::build_response_queue(*vault.database(), rows, 1));
  const double step_ms = elapsed_ms(start);
  report(state, page_size, step_ms, bare_queue_ms(vault.database_path(), rows));
}
// The fixed count also bounds how many pages are built into the vault, which is shared by the
// iterations.
BENCHMARK(BM_BuildQueuePage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SenderPass(benchmark::State& state) {
  auto fake = fakes::FakeWb::start({.port = 0, .fixtures = fakes::default_wb_fixtures(), .token = "T", .scripts = {}});
  if (!fake) {
    state.SkipWithError(fake.error().c_str());
    return;
  }
  ::setenv(market::wb_base_url_variable, (*fake)->base_url().c_str(), 1);
  bench::GeneratedVault vault{"responses-bench", "", bench::Schema::current_vault};
  (void)vault.database()->with_connection([](sqlite::Connection& connection) {
    // Four passes of 20 entries make 80 answers, far below this cap, so it doesn't cut a pass
    // short.
    return connection.execute_batch(
        "UPDATE response_settings SET auto_send_enabled = 1, daily_auto_send_cap = 1000000");
  });
  // Rate limiting off: the bench measures the pass, not the marketplace's window.
  market::ClientConfig config = wb_client_config();
  config.rate_limit_enabled = false;
  // The same client serves the passes and the bare POSTs, so the ratio compares them over the same
  // transport.
  const auto client = market::new_wildberries_adapter(config).value();
  int batch = 0;
  // Adds 20 pending entries, long due by their date in 2000. The batch number makes the ids new
  // each time: b0_1 to b0_20, then b1_1 to b1_20. It must run before each pass, outside the timed
  // part, to give that pass fresh work.
  const auto queue_entries = [&] {
    (void)vault.database()->with_connection([&](sqlite::Connection& connection) {
      return connection.execute_batch(fmt::format(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
          "INSERT INTO response_queue (review_id, rule_id, template_id, rendered_text, scheduled_at, status, "
          "created_at) SELECT 'b{}_' || i, 2, 1, 'Спасибо за отзыв!', '2000-01-01T00:00:00+00:00', 'pending', 'x' "
          "FROM n;",
          pass_entries, batch++));
    });
  };
  for (auto _ : state) {
    state.PauseTiming();
    queue_entries();
    state.ResumeTiming();
    benchmark::DoNotOptimize(responses::run_sender_tick(*vault.database(), client, "T", 1));
  }
  queue_entries();
  auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(responses::run_sender_tick(*vault.database(), client, "T", 1));
  const double step_ms = elapsed_ms(start);
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < pass_entries; ++i) {
    // Sends the same text as the queued entries, one POST after another, without the queue's reads
    // and writes.
    benchmark::DoNotOptimize(market::post_feedback_answer(client, "T", fmt::format("bare{}", i), "Спасибо за отзыв!"));
  }
  report(state, pass_entries, step_ms, elapsed_ms(start));
}
BENCHMARK(BM_SenderPass)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillon

BENCHMARK_MAIN();
