// The interval synchronisation's stretches one by one: the passes' decisions from the options, the
// guard while a run goes on, the day loop's partial days and cancel, the report chunks of a long
// range, the finance join and the orders geography, and the mended ends of runs that fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/dispatch/status_commands.h"
#include "app/sync/store/sync_log.h"
#include "app/sync/texts.h"
#include "tests/app/support/kept_metric_sums.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

// Runs whole synchronisations against a fake marketplace and a fake clock, and checks what a run
// leaves behind: its answer, its log lines, its row in sync_log, the shown status, the requests
// sent and the rows stored. A test first arranges the trouble (scripted answers, SQL triggers that
// refuse a write, lambdas in place of the two passes, a clock that cancels) and then calls sync(),
// since a run meets only what was set up before it. The log grows over the runs of one test, so
// tests with several runs remember how many lines they have seen and compare the rest.
bool has(const std::vector<std::string>& lines, std::string_view line) { return std::ranges::find(lines, line) != lines.end(); }

// An absent line gives lines.size(), which is larger than the index of a present line. In a "this
// comes before that" check, a missing earlier line therefore fails the comparison.
std::size_t index_of(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<std::size_t>(std::ranges::find(lines, line) - lines.begin());
}

// The fake clock that sets the sync's cancel flag at the `nth` pause of exactly `length`.
class CancelAtPause final : public time::Clock {
 public:
  // Keeps references to the clock and the flag, so both must outlive this object. `nth` counts
  // from 1: with 1 the first matching pause sets the flag.
  CancelAtPause(time::FakeClock& clock, time::CancelFlag& flag, std::chrono::nanoseconds length, int nth)
      : clock_(clock), flag_(flag), length_(length), left_(nth) {}
  time::Now now() override { return clock_.now(); }
  time::MonotonicInstant monotonic_now() override { return clock_.monotonic_now(); }
  void pause(std::chrono::nanoseconds duration) override {
    clock_.pause(duration);
    count(duration);
  }
  time::PauseEnd pause(std::chrono::nanoseconds duration, const time::CancelFlag& cancel) override {
    // The inner clock finishes the pause before the flag is set, so the pause that triggers the
    // cancel still returns its own end. The sync notices the cancel the next time it looks at the
    // flag.
    const auto end = clock_.pause(duration, cancel);
    count(duration);
    return end;
  }

 private:
  void count(std::chrono::nanoseconds duration) {
    // The count goes down only for pauses of exactly `length_`, as the && skips it for others.
    // With left_ = 2 the first match leaves 1, the second reaches 0 and sets the flag, and a third
    // gives -1, so the flag is set once.
    if (duration == length_ && --left_ == 0) flag_.set();
  }
  time::FakeClock& clock_;
  time::CancelFlag& flag_;
  std::chrono::nanoseconds length_;
  int left_;
};

// These four lines are compared whole, icons and spaces included. They are the texts for a single
// day that runs to its end; a range of several days and a cancelled run log other texts for a
// skipped pass.
const std::string compliance_off = "ℹ️  ⚖️ Compliance sync пропущен (toggle «Дозорник» выключен)";
const std::string compliance_on = "ℹ️  ⚖️ Загрузка штрафов и удержаний... (это займёт ~5-6 минут из-за rate-limit WB)";
const std::string reputation_off = "ℹ️  📬 Reputation sync пропущен (toggle «Вестовик» выключен)";
const std::string reputation_on = "ℹ️  📬 Загрузка отзывов / вопросов / рейтинга...";

class RangeFlow : public RangeSyncTest {
 protected:
  // Picks the passes' lines by their icon prefix, in log order, from every run of the test so far.
  // A caller that wants the last run alone must cut off the lines it had before.
  std::vector<std::string> decision_lines() const {
    std::vector<std::string> kept;
    for (const auto& line : log_lines()) {
      if (line.starts_with("ℹ️  ⚖️") || line.starts_with("ℹ️  📬")) kept.push_back(line);
    }
    return kept;
  }
};

// Options come as an array by position, compliance first, or as an object by name, where an
// unknown key such as "x" changes nothing. What is not given counts as off.
TEST_F(RangeFlow, OptionsDecideThePassesOfASingleDay) {
  struct Case {
    std::string options;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases{
      {"{}", {compliance_off, reputation_off}},
      {"[]", {compliance_off, reputation_off}},
      {"[true]", {compliance_on, reputation_off}},
      {R"({"load_reputation":true,"x":1})", {compliance_off, reputation_on}},
      {R"({"load_compliance":true,"load_reputation":true})", {compliance_on, reputation_on}},
  };
  int compliance_calls = 0;
  int reputation_calls = 0;
  // The first lambda stands in for the compliance pass and the second for reputation. Neither
  // reports a loss, so no day stays owed and a case cannot switch a pass on for the next one,
  // though all cases sync the same day.
  const ScopedPasses passes{{[&](const RangePassContext&) { ++compliance_calls; },
                             [&](const RangePassContext&) { ++reputation_calls; }}};
  std::size_t seen = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(sync("2024-05-14", "2024-05-14", c.options).ok) << c.options;
    const auto lines = decision_lines();
    // Compares only the lines added by this case: after the first case `seen` is 2, so the second
    // is judged from the third line on.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end()), c.lines) << c.options;
    seen = lines.size();
  }
  // Compliance is asked for by "[true]" and by the last case, reputation by the last two cases,
  // which makes two calls for each.
  EXPECT_EQ(compliance_calls, 2);
  EXPECT_EQ(reputation_calls, 2);
}

TEST_F(RangeFlow, MultiDayRangeSkipsBothPassesWhateverTheOptions) {
  int calls = 0;
  // Both lambdas raise the same counter, so a single zero at the end proves that neither pass ran.
  const ScopedPasses passes{{[&](const RangePassContext&) { ++calls; }, [&](const RangePassContext&) { ++calls; }}};
  ASSERT_TRUE(sync("2024-05-13", "2024-05-14", R"({"load_compliance":true,"load_reputation":true})").ok);
  EXPECT_EQ(decision_lines(),
            (std::vector<std::string>{
                "ℹ️  ⚖️ Compliance sync пропущен — multi-day range. Compliance запускается только при «Синхронизация за "
                "вчера» (single-day) когда toggle «Дозорник» включён.",
                "ℹ️  📬 Reputation sync пропущен — multi-day range. Reputation запускается только при «Синхронизация за "
                "вчера» (single-day) когда toggle «Вестовик» включён."}));
  EXPECT_EQ(calls, 0);
}

// Reports a loss for the day the pass works on, which is how a pass says that it ran but did not
// get everything. The run then ends PARTIAL and the day still owes compliance. The reason "x" is
// not checked.
void lose_compliance(const RangePassContext& context) {
  context.losses.lose(sync_texts::set_compliance, {context.day, context.day}, "x");
}

// What a single day's run keeps of its passes in its row: each pass asked for is owed from the
// start and had once it ran without a loss.
TEST_F(RangeFlow, ASingleDayKeepsWhatItsPassesOwe) {
  bool compliance_loses = false;
  bool cancel_in_compliance = false;
  // The lambda reads both flags by reference at the time of the call, so a case changes the pass's
  // behaviour by setting a flag, without installing new passes.
  const ScopedPasses passes{{[&](const RangePassContext& context) {
                               if (compliance_loses) lose_compliance(context);
                               if (cancel_in_compliance) state_->sync_cancel->set();
                             },
                             [](const RangePassContext&) {}}};
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string from;
    std::string to;
    // Compared with the start of the raw answer body. A finished run answers with a JSON string,
    // hence the escaped opening quote, while a failed run answers with bare text.
    std::string reply_start;
    // The exact text expected in the row's passes column. A key with no passes is left out, and a
    // run of several days keeps an empty string.
    std::string passes;
  };
  const std::string both = R"({"load_compliance":true,"load_reputation":true})";
  // The cancel case shows the order of work: compliance sets the flag but ends without a loss, so
  // it is "had", while reputation, next in turn, never starts and stays owed. A token that lacks a
  // category differs from a refused one: the run still ends OK and the passes count as had.
  const std::vector<Case> cases{
      {"a pass that lost a request owes its day", [&] { compliance_loses = true; }, "2024-05-14", "2024-05-14",
       "\"PARTIAL: ", R"({"owed":["compliance"],"had":["reputation"]})"},
      {"a pass a cancel left out stays owed", [&] { cancel_in_compliance = true; }, "2024-05-14", "2024-05-14",
       "\"CANCELLED\"", R"({"owed":["reputation"],"had":["compliance"]})"},
      {"a token refused before the passes leaves both owed", [&] { fake_->revoke_token_after(0); }, "2024-05-14",
       "2024-05-14", "Wildberries отклонил токен", R"({"owed":["compliance","reputation"]})"},
      {"a pass the token's categories exclude owes nothing",
       [&] { fault(R"({"role":"analytics","status":401,"detail":"token scope not allowed"})"); }, "2024-05-14",
       "2024-05-14", "\"OK. ", R"({"had":["compliance","reputation"]})"},
      {"a run of several days notes none", [] {}, "2024-05-12", "2024-05-14", "\"OK\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A pass still owed in an earlier row would be run again for the same day, so the table is
    // emptied between cases. It also lets the check below expect exactly one row.
    run("DELETE FROM sync_log");
    // Clears what an earlier case arranged in the fake marketplace, such as the revoked token,
    // before this case arranges its own trouble.
    fake_->reset();
    compliance_loses = cancel_in_compliance = false;
    // A refused token marks the cabinet as not connected, so the flag is raised again for the
    // cases that follow.
    state_->app_status.with([](AppStatus& shown) { shown.wildberries_connected = true; });
    c.arrange();
    const webview::Answer answer = sync(c.from, c.to, both);
    EXPECT_TRUE(answer.body.starts_with(c.reply_start)) << answer.body;
    EXPECT_EQ(rows("SELECT passes FROM sync_log"), std::vector<std::string>{c.passes});
  }
}

// A later run of the day, with no options, runs what the day still owes, and no more.
TEST_F(RangeFlow, ADayRunsThePassItStillOwesWhateverTheOptions) {
  // Three runs of one day. The first asks for both passes and compliance loses a request; the
  // second has no options but runs the owed compliance; the third owes nothing and runs neither.
  // That makes two compliance calls and one reputation call.
  bool compliance_loses = true;
  int compliance_calls = 0;
  int reputation_calls = 0;
  const ScopedPasses passes{{[&](const RangePassContext& context) {
                               ++compliance_calls;
                               if (compliance_loses) lose_compliance(context);
                             },
                             [&](const RangePassContext&) { ++reputation_calls; }}};
  EXPECT_TRUE(sync("2024-05-14", "2024-05-14", "[true, true]").body.starts_with("\"PARTIAL: "));
  // From here the pass succeeds, so the second run can settle what the first left owed.
  compliance_loses = false;
  const std::size_t seen = decision_lines().size();
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, "\"OK\"");
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, "\"OK\"");
  const auto lines = decision_lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end()),
            (std::vector<std::string>{compliance_on, reputation_off, compliance_off, reputation_off}));
  EXPECT_EQ(compliance_calls, 2);
  EXPECT_EQ(reputation_calls, 1);
}

TEST_F(RangeFlow, WhileARunGoesOnASecondIsRefusedAndTheRunUntouched) {
  std::vector<webview::Answer> during;
  AppStatus seen;
  // The pass serves as a hook into the middle of a run: called from inside it, sync() meets a
  // guard that is already taken. The outer run needs "[true]", or the pass would not be called and
  // `during` would stay empty.
  const ScopedPasses passes{{[&](const RangePassContext&) {
                               seen = status();
                               during.push_back(sync("2024-05-13", "2024-05-13"));
                               during.push_back(sync("2024-5-x", "2024-05-13"));
                             },
                             {}}};
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14", "[true]").ok);
  EXPECT_TRUE(seen.is_syncing);
  EXPECT_EQ(seen.message, "Синхронизация 2024-05-14 — 2024-05-14...");
  ASSERT_EQ(during.size(), 2u);
  EXPECT_EQ(during[0].body, "Синхронизация уже выполняется.");
  // The start date is checked before the guard, so a malformed date gets its own message even
  // while a run goes on.
  EXPECT_TRUE(during[1].body.starts_with("❌ Неверный формат даты начала: ")) << during[1].body;
  // A single row, that of the outer run, shows that neither refused call wrote to the log table or
  // changed the row of the run in progress.
  EXPECT_EQ(rows("SELECT status, date_from FROM sync_log"), (std::vector<std::string>{"success|2024-05-14"}));
}

TEST_F(RangeFlow, DayWhoseFunnelFailsKeepsItsStocks) {
  // Four failures in a row are enough for the run to give the funnel up; the warning checked at
  // the end names analytics as not loaded.
  script(R"({"method":"POST","role":"analytics","path":"/api/analytics/v3/sales-funnel/products","answers":[{"status":500,"repeat":4}]})");
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok);
  EXPECT_EQ(rows("SELECT endpoint FROM raw_index WHERE endpoint IN ('wb_analytics','wb_stocks')"),
            (std::vector<std::string>{"wb_stocks"}));
  EXPECT_GT(integer("SELECT count(*) FROM stocks_products WHERE date = '2024-05-14'"), 0);
  // The analytics table still gets rows, because the stock report writes metrics there too, not
  // just the funnel.
  EXPECT_GT(integer("SELECT count(*) FROM analytics WHERE business_date = '2024-05-14'"), 0);
  const auto lines = log_lines();
  EXPECT_TRUE(std::ranges::any_of(lines, [](const auto& l) {
    return l.starts_with("⚠️     2024-05-14 — метрик: ") && l.ends_with(", не загружено: аналитика");
  }));
}

TEST_F(RangeFlow, TheFunnelsAndTheStockReportsCountsOfOneProductDayStayApart) {
  // The stock report names the funnel's product; at 02:00 local time the UTC day of the run still is
  // the day synced, the fetch day of the funnel's rows too.
  script_analytics("/api/v2/stocks-report/products/products",
                   analytics_fixture_with("api.v2.stocks-report.products.products.json", "123456789", "268913787"));
  range_clock_.advance(14h);
  ASSERT_TRUE(sync("2024-05-15", "2024-05-15").ok);
  // Both reports deliver OrderCount and BuyoutCount for the same product and day, and the period
  // column keeps them apart: 19 orders under "selected", 100 under "stocks". If they shared a key,
  // one would overwrite the other.
  EXPECT_EQ(rows("SELECT date || '|' || period || '|' || metric || '|' || value FROM analytics "
                 "WHERE nm_id = 268913787 AND metric IN ('OrderCount', 'BuyoutCount', 'StocksMp') "
                 "AND period <> 'past' ORDER BY period, metric"),
            (std::vector<std::string>{"2024-05-15|selected|BuyoutCount|19.0", "2024-05-15|selected|OrderCount|19.0",
                                      "2024-05-15|stocks|BuyoutCount|150.0", "2024-05-15|stocks|OrderCount|100.0",
                                      "2024-05-15|stocks|StocksMp|50.0"}));
}

TEST_F(RangeFlow, FunnelAsksForTheCalendarDayInEveryTimeZone) {
  // One zone lies ahead of UTC and the other behind it. A day that went through a conversion
  // between local time and UTC could slip to the 13th or the 15th in one of them.
  for (const char* zone : {"Asia/Tokyo", "America/Los_Angeles"}) {
    const quillon::testing::ScopedEnv tz{"TZ", zone};
    fake_->reset();
    ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok) << zone;
    for (const auto& request : fake_->requests()) {
      if (request.target.find("sales-funnel") == std::string::npos) continue;
      EXPECT_NE(request.body.find(R"("selectedPeriod":{"start":"2024-05-14","end":"2024-05-14"})"), std::string::npos)
          << zone << ": " << request.body;
    }
  }
}

TEST_F(RangeFlow, CancelDuringTheDayLoopStopsBeforeTheNextDayAndEndsCancelled) {
  // The day loop reaches its second half-second pause on day 2, so the flag goes up after that day
  // was announced and before day 3 is.
  CancelAtPause cancelling{range_clock_, *state_->sync_cancel, std::chrono::milliseconds{500}, 2};
  // Declared after the clock it installs, so it is destroyed first and the sync is never left with
  // a clock that is gone.
  const time::ScopedClock scoped{cancelling};
  const auto answer = sync("2024-05-12", "2024-05-14");
  EXPECT_EQ(answer.body, "\"CANCELLED\"");
  const auto lines = log_lines();
  EXPECT_TRUE(has(lines, "ℹ️  📅 Загрузка дня 2 / 3: 2024-05-13"));
  EXPECT_FALSE(has(lines, "ℹ️  📅 Загрузка дня 3 / 3: 2024-05-14"));
  EXPECT_TRUE(has(lines, "⚠️  ⚠️ Отмена пользователем — прерываем per-day цикл"));
  // Each report stage after the loop still opens and closes its section, with the cancel warning
  // in between and a total of zero.
  for (const auto& [opening, cancel, closing] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"📦 📦 Загрузка платного хранения (3 дня, 1 чанк по 8 дней)...",
            "⚠️  ⚠️ Отмена пользователем — прерываем загрузку хранения", "✅ 📦 Хранение: итого 0 записей"},
           {"📦 📥 Загрузка платной приёмки (3 дня, 1 чанк по 31 дню)...",
            "⚠️  ⚠️ Отмена пользователем — прерываем загрузку приёмки", "✅ 📥 Приёмка: итого 0 записей"},
           {"📦 💸 Загрузка фактических рекламных расходов (3 дня, 1 чанк)...",
            "⚠️  ⚠️ Отмена пользователем — прерываем загрузку рекламных расходов",
            "✅ 💸 Рекламные расходы (факт): итого 0₽ за 0 дней"}}) {
    EXPECT_LT(index_of(lines, opening), index_of(lines, cancel)) << opening;
    EXPECT_LT(index_of(lines, cancel), index_of(lines, closing)) << closing;
  }
  EXPECT_TRUE(requests_to("/api/v1/paid_storage").empty());
  // Aggregation still runs after a cancel, and over a wider period than the one asked for: the
  // 12th is the Sunday of the week that began on Monday the 6th, and finance takes that week
  // whole.
  EXPECT_TRUE(has(lines, "📦 📊 Агрегация финансовых отчётов → normalized_metrics (2024-05-06 → 2024-05-14)..."));
  EXPECT_EQ(lines[lines.size() - 2], "⚠️  Синхронизация отменена пользователем (2024-05-12 — 2024-05-14)");
  EXPECT_EQ(lines.back(), "📢 Частично загруженные данные сохранены (2024-05-12 — 2024-05-14)");
  EXPECT_EQ(rows("SELECT status, message FROM sync_log"), (std::vector<std::string>{"cancelled|Отменено пользователем"}));
  EXPECT_EQ(status().message, "⚠️ Синхронизация отменена (2024-05-12 — 2024-05-14)");
  // A cancelled run still leaves a time of last sync, unlike one that fails or ends without its
  // profit and loss.
  EXPECT_TRUE(status().last_sync.has_value());
  EXPECT_FALSE(status().is_syncing);
}

TEST_F(RangeFlow, CancelledSingleDaySkipsThePassesAsCancelled) {
  CancelAtPause cancelling{range_clock_, *state_->sync_cancel, std::chrono::milliseconds{500}, 1};
  const time::ScopedClock scoped{cancelling};
  // Both passes are asked for, so the cancel alone keeps them from running, and the log names it
  // as the reason instead of the switched-off toggle.
  EXPECT_EQ(sync("2024-05-14", "2024-05-14", "[true,true]").body, "\"CANCELLED\"");
  EXPECT_EQ(decision_lines(), (std::vector<std::string>{"ℹ️  ⚖️ Compliance sync пропущен — синхронизация отменена",
                                                        "ℹ️  📬 Reputation sync пропущен — синхронизация отменена"}));
}

TEST_F(RangeFlow, ReportChunksOfAThirtyTwoDayRange) {
  // April's 30 days and two of May make 32. Storage goes in chunks of 8 days, which fit exactly
  // four times; acceptance and advertising go in chunks of 31, so the 2nd of May is left as a
  // chunk of one day. Both ends of a chunk are included, and the next starts a day later.
  ASSERT_TRUE(sync("2024-04-01", "2024-05-02").ok);
  // The question mark limits the match to requests with the query right after this path, so longer
  // paths beneath it are not counted.
  const auto tasks = requests_to("/api/v1/paid_storage?");
  EXPECT_EQ(tasks, (std::vector<std::string>{"GET /analytics/api/v1/paid_storage?dateFrom=2024-04-01&dateTo=2024-04-08",
                                             "GET /analytics/api/v1/paid_storage?dateFrom=2024-04-09&dateTo=2024-04-16",
                                             "GET /analytics/api/v1/paid_storage?dateFrom=2024-04-17&dateTo=2024-04-24",
                                             "GET /analytics/api/v1/paid_storage?dateFrom=2024-04-25&dateTo=2024-05-02"}));
  EXPECT_EQ(requests_to("/api/v1/acceptance_report?"),
            (std::vector<std::string>{"GET /analytics/api/v1/acceptance_report?dateFrom=2024-04-01&dateTo=2024-05-01",
                                      "GET /analytics/api/v1/acceptance_report?dateFrom=2024-05-02&dateTo=2024-05-02"}));
  EXPECT_EQ(requests_to("/adv/v1/upd"), (std::vector<std::string>{"GET /advert/adv/v1/upd?from=2024-04-01&to=2024-05-01",
                                                                  "GET /advert/adv/v1/upd?from=2024-05-02&to=2024-05-02"}));
  const auto lines = log_lines();
  EXPECT_TRUE(has(lines, "📦 📦 Загрузка платного хранения (32 дня, 4 чанка по 8 дней)..."));
  EXPECT_TRUE(has(lines, "📦 📥 Загрузка платной приёмки (32 дня, 2 чанка по 31 дню)..."));
  EXPECT_TRUE(has(lines, "📦 💸 Загрузка фактических рекламных расходов (32 дня, 2 чанка)..."));
}

TEST_F(RangeFlow, KeptMetricSumsEqualTheRowsAfterChunkedReportsAndADayRunOverThem) {
  ASSERT_TRUE(sync("2024-04-01", "2024-05-02").ok);
  // Without rows the comparison of kept sums would pass on two empty sets and prove nothing.
  ASSERT_GT(integer("SELECT count(*) FROM normalized_metrics"), 0);
  app::test::expect_kept_sums_match(db());
  // Syncs a day that the long range has already stored. Its old values must leave the kept sums as
  // the new ones enter, or the day would count twice.
  ASSERT_TRUE(sync("2024-05-02", "2024-05-02", "[true,true]").ok);
  app::test::expect_kept_sums_match(db());
}

TEST_F(RangeFlow, FailingStorageChunkIsAWarningAndTheNextFollows) {
  // The query limits the fault to the chunk that starts on the 9th. The 16 days make two chunks,
  // so the second is answered normally.
  script(R"({"method":"GET","role":"analytics","path":"/api/v1/paid_storage","query":"dateFrom=2024-04-09","answers":[{"status":500,"body":"boom","repeat":4}]})");
  ASSERT_TRUE(sync("2024-04-09", "2024-04-24").ok);
  const auto lines = log_lines();
  const auto warning = std::ranges::find_if(lines, [](const auto& l) { return l.starts_with("⚠️     ⚠️  Хранение 2024-04-09-2024-04-16: "); });
  ASSERT_NE(warning, lines.end());
  EXPECT_EQ(requests_to("dateFrom=2024-04-17&dateTo=2024-04-24").size(), 1u);
}

TEST_F(RangeFlow, DownloadWithoutChunksWritesNoFinanceAndAsksNoOrders) {
  // So many failures outlast the retries of every finance request, and the download ends without a
  // single chunk.
  script(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","answers":[{"status":500,"repeat":1000}]})");
  ASSERT_TRUE(sync("2024-05-14", "2024-05-14").ok);
  const auto lines = log_lines();
  EXPECT_TRUE(has(lines, "✅ 💰 Получено 0 строк финансового отчёта (0 чанков)"));
  EXPECT_FALSE(std::ranges::any_of(lines, [](const auto& l) { return l.find("raw_store wb_financial") != std::string::npos; }));
  EXPECT_TRUE(requests_to("/api/v1/supplier/orders").empty());
  // Neither count can be negative, so a sum of zero means that both tables are empty.
  EXPECT_EQ(integer("SELECT count(*) FROM financial_reports") + integer("SELECT count(*) FROM orders"), 0);
  EXPECT_TRUE(has(lines, "📦 📊 Агрегация финансовых отчётов → normalized_metrics (2024-05-14 → 2024-05-14)..."));
}

TEST_F(RangeFlow, FinanceCancelledBetweenChunksKeepsTheChunksItHas) {
  // The download's first one-second step after its first chunk is where the user cancels.
  CancelAtPause cancelling{range_clock_, *state_->sync_cancel, std::chrono::seconds{1}, 1};
  const time::ScopedClock scoped{cancelling};
  // Forty days need more than one finance chunk. The first, up to the 1st of May, is stored with
  // its raw copy, and the single request shows that the next was never asked for.
  EXPECT_EQ(sync("2024-04-01", "2024-05-10").body, "\"CANCELLED\"");
  EXPECT_EQ(requests_to("/api/finance/v1/sales-reports/detailed").size(), 1u);
  EXPECT_GT(integer("SELECT count(*) FROM financial_reports"), 0);
  EXPECT_EQ(rows("SELECT params_json FROM raw_index WHERE endpoint = 'wb_financial'"),
            (std::vector<std::string>{R"({"date_from":"2024-04-01","date_to":"2024-05-01"})"}));
}

// Mended ends: a dropped write is a warning, a run that got nothing is no coverage, a failure or an
// exception after the start closes the row and frees the guard.
TEST_F(RangeFlow, DroppedStockWriteIsAWarningAndLosesTheDaysStocks) {
  // RAISE(ABORT) makes SQLite refuse the insert with this text, which then turns up in the logged
  // warning and proves that this trigger caused the loss.
  run("CREATE TRIGGER refuse_stocks BEFORE INSERT ON stocks_products BEGIN SELECT RAISE(ABORT, 'stocks refused'); END");
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, "\"PARTIAL: Загружено не всё: остатки за 2024-05-14\"");
  EXPECT_TRUE(std::ranges::any_of(log_lines(), [](const auto& l) {
    return l.starts_with("⚠️  ⚠️  Ошибка записи остатков за 2024-05-14: ") && l.find("stocks refused") != std::string::npos;
  }));
}

// Unlike a lost stock write, a failed write of the metrics ends the run as an error. The same text
// goes into the answer and the log row, and the status shows it behind its own prefix.
TEST_F(RangeFlow, FailedMetricsWriteEndsTheRunAsAnError) {
  run("CREATE TRIGGER refuse_metrics BEFORE INSERT ON normalized_metrics BEGIN SELECT RAISE(ABORT, 'metrics refused'); END");
  const auto answer = sync("2024-05-14", "2024-05-14");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with("Ошибка записи NormalizedMetrics: ")) << answer.body;
  EXPECT_EQ(rows("SELECT status, message FROM sync_log"), (std::vector<std::string>{"error|" + answer.body}));
  EXPECT_EQ(status().message, "❌ Ошибка: " + answer.body);
  EXPECT_FALSE(status().is_syncing);
}

TEST_F(RangeFlow, RunWhoseTokenIsRefusedFailsAndDoesNotCoverItsRange) {
  // Swaps the three characters "T", quotes included, in the stored profile for a token the fake
  // marketplace answers with 401. It must be written before the run starts.
  quillon::testing::write_text(vault::profile_file_path(), std::string{wb_profile_with_token}.replace(
                                                               wb_profile_with_token.find("\"T\""), 3, "\"X\""));
  // A known earlier time, so the check below can tell "left as it was" from "set by this run".
  state_->app_status.with([](AppStatus& s) { s.last_sync = "2024-05-01 10:00:00"; });
  const auto answer = sync("2024-05-14", "2024-05-14");
  EXPECT_FALSE(answer.ok);
  const std::string refused = "Wildberries отклонил токен — подключите кабинет заново на странице «Синхронизация»: "
                              "Ошибка HTTP 401";
  EXPECT_TRUE(answer.body.starts_with(refused)) << answer.body;
  EXPECT_EQ(rows("SELECT status, message FROM sync_log"), (std::vector<std::string>{"error|" + answer.body}));
  const auto lines = log_lines();
  EXPECT_TRUE(has(lines, "❌ " + answer.body));
  EXPECT_FALSE(has(lines, "✅ Интервальная синхронизация полностью завершена!"));
  // A failed run has its row in the log but must not count as a synced range, or its days would
  // look loaded.
  EXPECT_TRUE(sync::list_synced_ranges(db()).value().empty());
  EXPECT_EQ(status().message, "❌ Ошибка: " + answer.body);
  EXPECT_EQ(status().last_sync, "2024-05-01 10:00:00");
  EXPECT_FALSE(status().is_syncing);
  EXPECT_FALSE(status().wildberries_connected);
}

TEST_F(RangeFlow, RunThatGotOnlyAdvertisingDataIsPartial) {
  const std::string without_spend =
      "Загружено не всё: аналитика за 2024-05-14; остатки за 2024-05-14; рекламные расходы за 2024-05-14; "
      "финансовый отчёт за 2024-05-14; география заказов за 2024-05-14";
  const std::string without_statistics =
      "Загружено не всё: рекламная статистика за 2024-05-14; аналитика за 2024-05-14; остатки за 2024-05-14; "
      "финансовый отчёт за 2024-05-14; география заказов за 2024-05-14";
  // The helper makes two runs: in the first only the advertising statistics arrive, in the second
  // only the spend. Each list therefore lacks just the part that did arrive.
  EXPECT_EQ(runs_with_only_advertising([&] { return sync("2024-05-14", "2024-05-14"); }),
            (std::vector<std::string>{partial_end(without_spend), partial_end(without_statistics)}));
}

TEST_F(RangeFlow, RunThatGotOnlyStorageAndAcceptanceIsPartial) {
  // The six other parts fail, and the message lists them in a fixed order. Storage and acceptance
  // alone are enough to make the run partial instead of failed.
  fail_all_but_storage_and_acceptance();
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body,
            "\"PARTIAL: Загружено не всё: рекламная статистика за 2024-05-14; аналитика за 2024-05-14; остатки за "
            "2024-05-14; рекламные расходы за 2024-05-14; финансовый отчёт за 2024-05-14; география заказов за "
            "2024-05-14\"");
}

TEST_F(RangeFlow, FailedProfitAndLossRecomputeMakesTheRunPartial) {
  // The recompute first clears the period's earlier figures.
  run("INSERT INTO normalized_metrics (date, product_id, metric, value, source) "
      "VALUES ('2024-05-14', 0, 'выкупы_руб', 1, 'fin_report')");
  // A SQLite delete trigger fires once per deleted row, so it needs the row inserted above to fire
  // at all. The WHEN clause leaves deletes of rows from other sources alone.
  run("CREATE TRIGGER refuse_pnl BEFORE DELETE ON normalized_metrics WHEN OLD.source = 'fin_report' "
      "BEGIN SELECT RAISE(ABORT, 'pnl refused'); END");
  state_->app_status.with([](AppStatus& s) { s.last_sync = "2024-05-01 10:00:00"; });
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, "\"PARTIAL: Загружено не всё: P&L за 2024-05-14\"");
  EXPECT_TRUE(std::ranges::any_of(log_lines(), [](const auto& l) {
    return l.starts_with("⚠️  Не загружено: P&L за 2024-05-14: ") && l.contains("pnl refused");
  }));
  // A run that lost its profit and loss is partial, and it leaves the earlier sync time in place.
  EXPECT_EQ(status().last_sync, "2024-05-01 10:00:00");
}

TEST_F(RangeFlow, ExceptionInsideARunClosesItAndTheNextRunStarts) {
  {
    // The inner block ends the life of the throwing pass before the next run, which would
    // otherwise be able to meet it again.
    const ScopedPasses passes{{[](const RangePassContext&) { throw std::runtime_error("writer blew up"); }, {}}};
    const auto answer = sync("2024-05-14", "2024-05-14", "[true]");
    EXPECT_EQ(answer.body, "writer blew up");
  }
  EXPECT_EQ(rows("SELECT status, message FROM sync_log"), (std::vector<std::string>{"error|writer blew up"}));
  EXPECT_EQ(status().message, "❌ Ошибка: writer blew up");
  EXPECT_FALSE(status().is_syncing);
  // A guard still held by the broken run would refuse this call as already running, so "OK" proves
  // that it was freed.
  EXPECT_EQ(sync("2024-05-14", "2024-05-14").body, "\"OK\"");
}

}  // namespace
}  // namespace quillon::app::testing

namespace quillon::app::testing {
namespace {

TEST_F(RangeFlow, RangeTouchingTheLastClosedWeekDownloadsTheWholeWeek) {
  ASSERT_TRUE(sync("2024-05-10", "2024-05-10").ok);
  EXPECT_TRUE(has(log_lines(),
                  "ℹ️  📅 Финотчёт авто-расширен: 2024-05-10 → 2024-05-10 ⇒ 2024-05-06 → 2024-05-12 (захват прошлой "
                  "закрытой недели для weekly-корректировок WB)"));
  // Kept in a variable because the iterator found below points into it; a search in the temporary
  // result could not be used afterwards.
  const auto requests = fake_->requests();
  // Takes the first finance request, whose body must name both ends of the week, Monday the 6th
  // and Sunday the 12th, although only the 10th was asked for.
  const auto finance = std::ranges::find_if(requests, [](const auto& r) { return r.role == "finance"; });
  ASSERT_NE(finance, requests.end());
  EXPECT_NE(finance->body.find("2024-05-06"), std::string::npos) << finance->body;
  EXPECT_NE(finance->body.find("2024-05-12"), std::string::npos) << finance->body;
}

// The marketplace's published limits enforced by the fake on the run's own clock.
class RangeAgainstLimits : public RangeSyncTest {
 protected:
  RangeAgainstLimits()
      : RangeSyncTest({.token = "T",
                       .limits = fakes::FakeLimits::read_table(fakes::default_wb_fixtures() / "limits.json").value()}) {}
};

TEST_F(RangeAgainstLimits, OneDayAndThirtyOneDaysMeetNo429) {
  // From the 14th of April to the 14th of May, both included, is 31 days, so the same limits are
  // tried on the shortest range and on a full month.
  for (const auto& [first, last] : {std::pair{"2024-05-14", "2024-05-14"}, std::pair{"2024-04-14", "2024-05-14"}}) {
    fake_->reset();
    EXPECT_EQ(sync(first, last).body, "\"OK\"") << first;
    std::vector<std::string> refused;
    for (const auto& request : fake_->requests()) {
      if (request.status == 429) refused.push_back(request.target);
    }
    // Comparing lists instead of a count makes a failure print which requests were answered 429.
    EXPECT_EQ(refused, std::vector<std::string>{}) << first;
  }
}

// A marketplace that answers 500 to every request.
class RangeAgainstADownMarketplace : public RangeSyncTest {
 protected:
  RangeAgainstADownMarketplace() : RangeSyncTest({.token = "T", .fail_every_request = 500}) {}
};

TEST_F(RangeAgainstADownMarketplace, RunFailsEverywhereAndLeavesTheLastSyncTime) {
  // Set once for both runs: neither the single day nor the seven days may move it, as nothing was
  // loaded.
  state_->app_status.with([](AppStatus& s) { s.last_sync = "2024-05-01 10:00:00"; });
  for (const auto& [first, last] : {std::pair{"2024-05-14", "2024-05-14"}, std::pair{"2024-05-08", "2024-05-14"}}) {
    const auto answer = sync(first, last);
    EXPECT_FALSE(answer.ok) << first;
    EXPECT_EQ(answer.body, "Нет данных: все запросы к Wildberries завершились ошибкой") << first;
    EXPECT_EQ(status().message, "❌ Ошибка: Нет данных: все запросы к Wildberries завершились ошибкой") << first;
    EXPECT_EQ(status().last_sync, "2024-05-01 10:00:00") << first;
  }
  // Both runs still write their own row, closed as an error, and yet no range counts as synced.
  EXPECT_EQ(rows("SELECT status FROM sync_log"), (std::vector<std::string>{"error", "error"}));
  EXPECT_TRUE(sync::list_synced_ranges(db()).value().empty());
}

}  // namespace
}  // namespace quillon::app::testing
