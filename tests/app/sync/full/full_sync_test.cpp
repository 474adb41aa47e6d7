// The full synchronisation through the dispatcher against the fake marketplace: its refusals, a
// run's row, status and closing lines, the finance period by weekday, the sizes loop's 429 retries,
// a cancelled run, a failing table write, records without their keys, a seller without campaigns,
// the geography skipped with a lost finance report and the cost rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/sync/texts.h"
#include "tests/app/support/kept_metric_sums.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

// A clock that raises the sync's cancel flag at its first pause, as a user pressing cancel while
// the run waits.
class CancelAtFirstPause : public time::Clock {
 public:
  // Both arguments are kept as references, so they must outlive this clock; the test that uses it
  // passes members of its fixture.
  CancelAtFirstPause(time::FakeClock& clock, time::CancelFlag& cancel) : clock_(clock), cancel_(cancel) {}
  time::Now now() override { return clock_.now(); }
  time::MonotonicInstant monotonic_now() override { return clock_.monotonic_now(); }
  // The flag goes up before the wrapped clock is asked to pause, so whatever the run does after
  // the pause already finds it cancelled.
  void pause(std::chrono::nanoseconds duration) override {
    cancel_.set();
    clock_.pause(duration);
  }
  // The parameter is the flag this wait listens to, while `cancel_` is the one given at
  // construction. When both are the same flag, the wait starts with it already set, and how the
  // wait ended is reported by the wrapped clock.
  time::PauseEnd pause(std::chrono::nanoseconds duration, const time::CancelFlag& cancel) override {
    cancel_.set();
    return clock_.pause(duration, cancel);
  }

 private:
  time::FakeClock& clock_;
  time::CancelFlag& cancel_;
};

// Adds the full run to the interval runs of the base fixture, so that one test can start both on
// the same vault. The base constructors are inherited because a derived fixture starts its fake
// marketplace with options of its own.
class FullSync : public RangeSyncTest {
 protected:
  using RangeSyncTest::RangeSyncTest;

  // The argument is written out for false as well, since the command refuses a call without
  // `loadSizes`.
  webview::Answer full_sync(bool load_sizes) {
    return harness_.invoke("sync_data", load_sizes ? R"({"loadSizes":true})" : R"({"loadSizes":false})");
  }

  // Goes through everything the fake has recorded, in order and not just the last run's requests.
  // A test with several runs has to note the count before each and compare what follows it.
  std::vector<std::string> finance_bodies() const {
    std::vector<std::string> bodies;
    for (const auto& request : fake_->requests()) {
      if (request.target.find("sales-reports/detailed") != std::string::npos) bodies.push_back(request.body);
    }
    return bodies;
  }
};

// The three refusals are met in turn: a missing argument, no connection, a run under way. Each
// leaves its own answer, and at the end neither a sync_log row nor a request exists.
TEST_F(FullSync, RefusalsChangeNothing) {
  const auto missing = harness_.invoke("sync_data", "{}");
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.body.starts_with("invalid args `loadSizes` for command `sync_data`: ")) << missing.body;

  state_->app_status.with([](AppStatus& s) { s.wildberries_connected = false; });
  const auto unconnected = full_sync(false);
  EXPECT_EQ(unconnected.body, "❌ Не подключен к Wildberries");
  // One line in all: the call with the missing argument logged nothing, while the unconnected one
  // had already announced its start before it was refused.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"ℹ️  🚀 Начало синхронизации..."}));

  state_->app_status.with([](AppStatus& s) {
    s.wildberries_connected = true;
    s.is_syncing = true;
  });
  EXPECT_EQ(full_sync(false).body, "Синхронизация уже выполняется.");
  // The flag stands for the run under way, so a refused second start must leave it set. Clearing
  // it here would let a third start run beside the first.
  EXPECT_TRUE(status().is_syncing);
  EXPECT_TRUE(rows("SELECT id FROM sync_log").empty());
  EXPECT_TRUE(fake_->requests().empty());
}

TEST_F(FullSync, RunWithoutSizesEndsOkWithUndatedRowAndNoRawAnswers) {
  const auto answer = full_sync(false);
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body, "\"OK\"");
  // In SQLite joining text with NULL gives NULL, so without ifnull the whole row would come back
  // as NULL and the missing dates could not be told from a missing status.
  EXPECT_EQ(rows("SELECT status || '|' || message || '|' || ifnull(date_from, 'NULL') || '|' || ifnull(date_to, 'NULL') "
                 "FROM sync_log"),
            (std::vector<std::string>{"success|OK|NULL|NULL"}));
  const AppStatus after = status();
  EXPECT_FALSE(after.is_syncing);
  EXPECT_EQ(after.message, "✅ Синхронизация завершена");
  EXPECT_TRUE(after.last_sync.has_value());
  EXPECT_EQ(rows("SELECT count(*) FROM raw_index"), (std::vector<std::string>{"0"}));
  const auto lines = log_lines();
  // Guards the index below: with fewer than two lines, `size() - 2` would wrap round, as the size
  // is unsigned.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "✅ Все данные записаны в SQLite!");
  EXPECT_EQ(lines.back(), "📢 Синхронизация полностью завершена");
  EXPECT_TRUE(requests_to("stocks-report/products/sizes").empty());
  // Every row is of the day before the local today (2024-05-15 at +3 h).
  EXPECT_EQ(rows("SELECT DISTINCT date FROM stocks_products"), (std::vector<std::string>{"2024-05-14"}));
  EXPECT_EQ(rows("SELECT DISTINCT business_date FROM analytics"), (std::vector<std::string>{"2024-05-14"}));
}

// 14 May 2024 is a Tuesday, and its run asks for Monday's daily report. 13 May is a Monday: the
// run first asks for the weekly report of Sunday the 12th and turns to the daily one when the
// weekly comes back empty. A weekly request answered with 400 is not followed by a daily one.
TEST_F(FullSync, FinancePeriodFollowsTheWeekday) {
  struct Case {
    std::chrono::sys_days today;
    std::string weekly_answer;  // scripted for the first finance request; empty: the fixture
    std::vector<std::string> bodies;
  };
  const std::string daily_13 = R"({"dateFrom":"2024-05-13","dateTo":"2024-05-13","limit":100000,"period":"daily","rrdId":0})";
  const std::string weekly_12 = R"({"dateFrom":"2024-05-12","dateTo":"2024-05-12","limit":100000,"period":"weekly","rrdId":0})";
  const std::string daily_12 = R"({"dateFrom":"2024-05-12","dateTo":"2024-05-12","limit":100000,"period":"daily","rrdId":0})";
  using std::chrono::May;
  const std::vector<Case> cases{
      {2024y / May / 14, "", {daily_13}},
      {2024y / May / 13, R"({"status":200,"body":"[]"})", {weekly_12, daily_12}},
      {2024y / May / 13, R"({"status":400,"body":"bad"})", {weekly_12}},
  };
  for (const Case& c : cases) {
    // The fake keeps the requests of the earlier cases, so only bodies from this position on
    // belong to the current run.
    const std::size_t before = finance_bodies().size();
    if (!c.weekly_answer.empty()) {
      script(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","answers":[)" +
             c.weekly_answer + "]}");
    }
    // 09:00 UTC at an offset of +3 h is local noon, so the local and the UTC date agree and the
    // case's weekday is the one the run sees. This clock replaces the fixture's until the end of
    // the loop's pass.
    time::FakeClock clock{time::UtcInstant{c.today} + 9h, 3h};
    const time::ScopedClock scoped{clock};
    // Even the run whose weekly report was refused with 400 ends ok, because the other sets still
    // came back.
    ASSERT_TRUE(full_sync(false).ok);
    const auto bodies = finance_bodies();
    EXPECT_EQ(std::vector<std::string>(bodies.begin() + static_cast<std::ptrdiff_t>(before), bodies.end()), c.bodies)
        << time::format_day(c.today);
  }
}

TEST_F(FullSync, SizesRetryRateLimitedProductAndSkipIt) {
  // The fixture's one product as products 1, 2 and 3.
  const std::string fixture = quillon::testing::read_text(fakes::default_wb_fixtures() / "analytics" /
                                                          "api.v2.stocks-report.products.products.json");
  // `open` is the position just past the first bracket and `close` that of the last one, so the
  // text between them is the fixture's single product without its array.
  const std::size_t open = fixture.find('[') + 1;
  const std::size_t close = fixture.rfind(']');
  const std::string item = fixture.substr(open, close - open);
  // Replaces the first occurrence of the nine-digit product number, so the fixture must contain
  // it. The rest of the product, its counts included, stays the same in all three copies.
  const auto numbered = [&](std::string_view id) {
    std::string copy = item;
    copy.replace(copy.find("123456789"), 9, id);
    return copy;
  };
  const std::string products = fixture.substr(0, open) + numbered("1") + "," + numbered("2") + "," + numbered("3") +
                               fixture.substr(close);
  // The scripted body is itself a JSON string, so the product list is written once more as JSON to
  // have its quotes escaped.
  script(R"({"method":"POST","role":"analytics","path":"/api/v2/stocks-report/products/products","answers":[{"body":)" +
         json::write(products).value() + "}]}");
  console::Capture console;
  // Product 1 gets the fixture, product 2 a 429 for each of its three calls of four attempts, product 3
  // the route's fixture.
  ASSERT_TRUE(fake_->script_json(R"({"method":"POST","role":"analytics","path":"/api/v2/stocks-report/products/sizes",)"
                                 R"("answers":[{"fixture":"analytics/api.v2.stocks-report.products.sizes.json"},)"
                                 R"({"status":429,"body":"slow","repeat":12}]})")
                  .has_value());
  ASSERT_TRUE(full_sync(true).ok);
  const auto errors = console.lines(console::Stream::err);
  const auto has = [&](std::string_view line) { return std::ranges::find(errors, line) != errors.end(); };
  EXPECT_TRUE(has("   ⚠️ 429 для товара 2 (попытка 1/3)"));
  EXPECT_TRUE(has("   🛑 Ждём 40 сек перед повторной попыткой..."));
  EXPECT_TRUE(has("   ⚠️ 429 для товара 2 (попытка 3/3)"));
  EXPECT_TRUE(has("   🛑 Ждём 60 сек перед повторной попыткой..."));
  EXPECT_TRUE(has("   ❌ Достигнут лимит повторов для товара 2 - пропускаем"));
  const auto out = console.lines(console::Stream::out);
  EXPECT_NE(std::ranges::find(out, "   ⏳ Пауза перед запросом данных о товаре 1/3 (20 сек по требованиям WB)..."), out.end());
  // One call for product 1, three calls of four attempts for product 2 and one call for product 3,
  // 14 in all. Product 3 being asked shows that giving up on product 2 did not end the loop.
  EXPECT_EQ(requests_to("stocks-report/products/sizes").size(), 1u + 12u + 1u);
  EXPECT_EQ(rows("SELECT DISTINCT nm_id FROM stocks_sizes_offices ORDER BY nm_id"), (std::vector<std::string>{"1", "3"}));
  // The analytics rows of the stock report hold each product's own counts.
  EXPECT_EQ(rows("SELECT nm_id, metric, value FROM analytics WHERE period = 'stocks' AND nm_id = 1 ORDER BY metric"),
            (std::vector<std::string>{"1|BuyoutCount|150", "1|OrderCount|100", "1|StocksMp|50"}));
  const auto lines = log_lines();
  EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) { return line.starts_with("✅ StocksSizesOffices: "); }));
}

// The sizes are asked product by product, so without a stock report there is nothing to go
// through. The run itself still ends ok.
TEST_F(FullSync, FailedStocksRequestSkipsSizesWithoutALine) {
  script(R"({"method":"POST","role":"analytics","path":"/api/v2/stocks-report/products/products","answers":[{"status":400,"body":"no"}]})");
  console::Capture console;
  ASSERT_TRUE(full_sync(true).ok);
  EXPECT_TRUE(requests_to("stocks-report/products/sizes").empty());
  // Searches for the stem of the Russian word for size, which catches its inflected forms as well.
  for (const auto& line : console.lines(console::Stream::out)) {
    EXPECT_EQ(line.find("размер"), std::string::npos) << line;
  }
}

TEST_F(FullSync, CancelLetsTheRunFinishAndRecordsIt) {
  state_->app_status.with([](AppStatus& s) { s.last_sync = "earlier"; });
  // Wraps the fixture's clock, so the time stays that of the base setting and only the pauses gain
  // the cancel. It must be declared before the scope that installs it, which is then undone first.
  CancelAtFirstPause cancelling{range_clock_, *state_->sync_cancel};
  const time::ScopedClock scoped{cancelling};
  const auto answer = full_sync(false);
  // The command's answer does not tell a cancelled run from a complete one; the sync_log row and
  // the status message do.
  EXPECT_EQ(answer.body, "\"OK\"");
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), (std::vector<std::string>{"cancelled|Отменено пользователем"}));
  EXPECT_EQ(status().message, "⚠️ Синхронизация отменена");
  // The time of the last synchronisation is that of a completed run, so a cancelled one leaves the
  // former value.
  EXPECT_EQ(status().last_sync, "earlier");
  EXPECT_FALSE(requests_to("/adv/v1/upd").empty());  // the last request still went out
}

TEST_F(FullSync, FailingAnalyticsWriteEndsTheRun) {
  // The trigger makes SQLite refuse each insert into analytics, so the failure comes from the
  // write, after the answer has been fetched, and not from the marketplace.
  run("CREATE TRIGGER refuse_analytics BEFORE INSERT ON analytics BEGIN SELECT RAISE(ABORT, 'analytics refused'); END");
  const auto answer = full_sync(false);
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with("Ошибка записи Analytics: ")) << answer.body;
  EXPECT_EQ(rows("SELECT status FROM sync_log"), (std::vector<std::string>{"error"}));
  // The same text reaches the caller and the status, where it gets a prefix. The syncing flag must
  // fall on this path too, or the next start would be refused as a second run.
  EXPECT_EQ(status().message, "❌ Ошибка: " + answer.body);
  EXPECT_FALSE(status().is_syncing);
  EXPECT_TRUE(requests_to("/adv/v1/upd").empty());  // the cost steps did not run
}

TEST_F(FullSync, AFinanceRowThatDoesNotReadIsLeftOutAndTheOthersAreWritten) {
  const std::string fixture = quillon::testing::read_text(fakes::default_wb_fixtures() / "finance" /
                                                          "api.finance.v1.sales-reports.detailed.json");
  // Cuts the closing bracket off the fixture's array and appends a fourth record whose rrdId is
  // text where a number is expected. The three records before it stay readable and are the three
  // rows counted below.
  const std::string odd = fixture.substr(0, fixture.rfind(']')) + R"(,{"rrdId":"x"}])";
  script(R"({"method":"POST","role":"finance","path":"/api/finance/v1/sales-reports/detailed","answers":[{"body":)" +
         json::write(odd).value() + R"(,"repeat":4}]})");
  EXPECT_EQ(full_sync(false).body, "\"OK\"");
  EXPECT_EQ(rows("SELECT count(*) FROM financial_reports"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(rows("SELECT count(*) FROM orders"), (std::vector<std::string>{"1"}));
  // One unreadable row does not make the report a lost one, so the geography, which depends on the
  // report, is still asked for.
  EXPECT_FALSE(requests_to("/api/v1/supplier/orders").empty());
  EXPECT_EQ(std::ranges::count(log_lines(), "⚠️  нечитаемых строк финансового отчёта пропущено: 1 (строка отчёта x: "
                                            "поле rrdId — ожидалось число)"),
            1);
}

TEST_F(FullSync, ASellerWithoutCampaignsEndsOkWithoutAdvertisingRequests) {
  script(R"({"method":"GET","role":"advert","path":"/adv/v1/promotion/count","answers":[{"body":)"
         R"("{\"adverts\":null,\"all\":0}"}]})");
  // A null campaign list counts as an answer without campaigns and not as a loss, hence a plain
  // OK. The statistics, which need campaign ids, are then not requested.
  EXPECT_EQ(full_sync(false).body, "\"OK\"");
  EXPECT_EQ(requests_to("/adv/v1/promotion/count").size(), 1u);
  EXPECT_TRUE(requests_to("/adv/v3/fullstats").empty());
  EXPECT_EQ(integer("SELECT count(*) FROM campaign_stats"), 0);
}

TEST_F(FullSync, GeographySkippedForALostFinanceReportIsNamedAmongTheLosses) {
  // The finance request fails for good, and the geography is dropped because of it without a
  // request of its own. Both are named, so the user learns of the day missing from each set.
  fail_always("POST", "finance", "/api/finance/v1/sales-reports/detailed");
  const std::string message = "Загружено не всё: финансовый отчёт за 2024-05-14; география заказов за 2024-05-14";
  EXPECT_EQ(full_sync(false).body, "\"PARTIAL: " + message + "\"");
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), (std::vector<std::string>{"partial|" + message}));
  EXPECT_TRUE(requests_to("/api/v1/supplier/orders").empty());
  const auto lines = log_lines();
  EXPECT_EQ(std::ranges::count(lines, "⚠️  География заказов пропущена: финансовый отчёт не получен"), 1);
  EXPECT_EQ(std::ranges::count(lines, "⚠️  Не загружено: география заказов за 2024-05-14: не запрошена — "
                                      "финансовый отчёт не получен"),
            1);

  // A report that came back without lines is no loss: the geography is not asked for and not named.
  fake_->reset();
  // Clears the row of the partial run, so the log starts empty for the second run on the same
  // vault.
  run("DELETE FROM sync_log");
  script_finance({sales_report({})});
  EXPECT_EQ(full_sync(false).body, "\"OK\"");
  EXPECT_TRUE(requests_to("/api/v1/supplier/orders").empty());
}

TEST_F(FullSync, FinanceRowsAndTheirOrdersAreWritten) {
  ASSERT_TRUE(full_sync(false).ok);
  EXPECT_EQ(rows("SELECT count(*) FROM financial_reports"), (std::vector<std::string>{"3"}));
  // The order is filed under its own date from the report, 2025-03-01, and not under the day the
  // run is for, 2024-05-14.
  EXPECT_EQ(rows("SELECT count(*) || '|' || group_concat(DISTINCT date) FROM orders"),
            (std::vector<std::string>{"1|2025-03-01"}));
  const auto lines = log_lines();
  EXPECT_NE(std::ranges::find(lines, "ℹ️  💰 Запись 3 строк финансового отчёта"), lines.end());
  EXPECT_NE(std::ranges::find(lines, "ℹ️  📦 Запись 1 заказа за 1 день"), lines.end());
  EXPECT_FALSE(requests_to("/api/v1/supplier/orders").empty());
}

TEST_F(FullSync, AnOrderDayKeepsTheSalesOfAnEarlierIntervalRun) {
  // Two orders placed on 2024-05-11, sold in the reports of the 13th and of yesterday, the 14th.
  script_finance({sales_report({{601, "2024-05-13", "2024-05-11T09:00:00Z", 7}})});
  ASSERT_TRUE(sync("2024-05-13", "2024-05-13").ok);
  script_finance({sales_report({{602, "2024-05-14", "2024-05-11T15:00:00Z", 8}})});
  ASSERT_TRUE(full_sync(false).ok);
  EXPECT_EQ(rows("SELECT date, nm_id FROM orders ORDER BY nm_id"),
            (std::vector<std::string>{"2024-05-11|7", "2024-05-11|8"}));
  const auto lines = log_lines();
  // The second report holds one order, yet two are written: the day is put together again from
  // both reports. Writing from the latest report alone would leave product 8 and lose product 7.
  EXPECT_NE(std::ranges::find(lines, "ℹ️  📦 Запись 2 заказов за 1 день"), lines.end());
}

TEST_F(FullSync, KeptMetricSumsEqualTheRowsAfterAFullRunAndAnIntervalRunOverIt) {
  ASSERT_TRUE(full_sync(false).ok);
  // Without rows the comparison of sums would hold trivially, so the run must have written some
  // first.
  ASSERT_GT(integer("SELECT count(*) FROM normalized_metrics"), 0);
  app::test::expect_kept_sums_match(db());
  // The interval covers the 14th, which the full run has already written. Its rows are written a
  // second time, and the kept sums must follow without counting that day twice.
  ASSERT_TRUE(sync("2024-05-12", "2024-05-14").ok);
  app::test::expect_kept_sums_match(db());
}

// The report rows and the orders lose their key altogether, while the funnel and the stocks carry
// 0 as the product number; both count as a missing key.
TEST_F(FullSync, RecordsWithoutTheirKeyGetNoRowAndEachSetIsNamed) {
  for (const auto& [method, role, path, key] :
       {std::tuple{"POST", "finance", "/api/finance/v1/sales-reports/detailed", "rrdId"},
        std::tuple{"GET", "statistics", "/api/v1/supplier/orders", "srid"}}) {
    ASSERT_TRUE(fake_->fault({.method = method, .role = role, .path = path, .drop_key = key}));
  }
  script_orders_of("2024-05-14", 1);
  script_analytics("/api/analytics/v3/sales-funnel/products",
                   analytics_fixture_with("api.analytics.v3.sales-funnel.products.json", "268913787", "0"));
  script_analytics("/api/v2/stocks-report/products/products",
                   analytics_fixture_with("api.v2.stocks-report.products.products.json", "123456789", "0"));
  // The same answers again could not mend them: the run is no partial one.
  EXPECT_EQ(full_sync(false).body, "\"OK\"");
  // Counts cannot be negative, so a total of 0 means that each of the five is 0. The metrics are
  // narrowed to the source `api`, which leaves the cost rows with their own sources out of the
  // check.
  EXPECT_EQ(integer("SELECT (SELECT count(*) FROM financial_reports) + (SELECT count(*) FROM orders_geo) + "
                    "(SELECT count(*) FROM stocks_products) + (SELECT count(*) FROM analytics) + "
                    "(SELECT count(*) FROM normalized_metrics WHERE source = 'api')"),
            0);
  const auto lines = log_lines();
  for (const std::string_view warning :
       {"⚠️  Финансовый отчёт: 3 строки без rrd_id пропущено", "⚠️  Остатки за 2024-05-14: 1 товар без nmID пропущено",
        "⚠️  Аналитика за 2024-05-14: 42 строки без nm_id пропущено",
        "⚠️  География заказов: 1 заказ без srid пропущено"}) {
    EXPECT_EQ(std::ranges::count(lines, warning), 1) << warning;
  }
}

// In LIKE the underscore stands for any one character, so `api_%` asks for at least one more after
// `api`. The plain source `api` therefore stays out, and the three cost sources remain.
TEST_F(FullSync, CostRowsCarryTheirSources) {
  ASSERT_TRUE(full_sync(false).ok);
  EXPECT_EQ(rows("SELECT DISTINCT source FROM normalized_metrics WHERE source LIKE 'api_%' ORDER BY source"),
            (std::vector<std::string>{"api_acceptance", "api_ad_spend", "api_storage"}));
  EXPECT_EQ(rows("SELECT DISTINCT date FROM normalized_metrics WHERE source LIKE 'api_%'"),
            (std::vector<std::string>{"2024-05-14"}));
}

// Without the finance report the geography is not asked for and is named among the losses.
TEST_F(FullSync, RunThatGotOnlyAdvertisingDataIsPartial) {
  const std::string without_spend =
      "Загружено не всё: финансовый отчёт за 2024-05-14; аналитика за 2024-05-14; остатки за 2024-05-14; "
      "география заказов за 2024-05-14; рекламные расходы за 2024-05-14";
  const std::string without_statistics =
      "Загружено не всё: финансовый отчёт за 2024-05-14; аналитика за 2024-05-14; остатки за 2024-05-14; "
      "рекламная статистика за 2024-05-14; география заказов за 2024-05-14";
  // Two runs, each with its own list of losses: the first got the campaign statistics but not the
  // spend, the second the spend but not the statistics. Either one alone is enough to make a run
  // partial and not failed.
  EXPECT_EQ(runs_with_only_advertising([&] { return full_sync(false); }),
            (std::vector<std::string>{partial_end(without_spend), partial_end(without_statistics)}));
}

// Storage and acceptance are costs without any sales data, yet they count as something fetched, so
// the run is partial. The six other sets are all named, in the order of the message.
TEST_F(FullSync, RunThatGotOnlyStorageAndAcceptanceIsPartial) {
  fail_all_but_storage_and_acceptance();
  EXPECT_EQ(full_sync(false).body,
            "\"PARTIAL: Загружено не всё: финансовый отчёт за 2024-05-14; аналитика за 2024-05-14; остатки за "
            "2024-05-14; рекламная статистика за 2024-05-14; география заказов за 2024-05-14; рекламные расходы за "
            "2024-05-14\"");
}

TEST_F(FullSync, SetLostAfterTheClientsTriesMakesTheRunPartial) {
  // The answer is cut short in the middle of its JSON, so the request succeeds but its body cannot
  // be parsed. That counts as a loss of the stocks, just as a failed request would.
  fake_->fault_json(R"({"method":"POST","role":"analytics","path":"/api/v2/stocks-report/products/products","cut_to":50})")
      .value();
  state_->app_status.with([](AppStatus& s) { s.last_sync = "earlier"; });
  EXPECT_EQ(full_sync(false).body, "\"PARTIAL: Загружено не всё: остатки за 2024-05-14\"");
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"),
            (std::vector<std::string>{"partial|Загружено не всё: остатки за 2024-05-14"}));
  EXPECT_EQ(status().message, "⚠️ Синхронизация завершена частично");
  // A partial run does not move the time of the last synchronisation either.
  EXPECT_EQ(status().last_sync, "earlier");
  const auto lines = log_lines();
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("⚠️  Не загружено: остатки за 2024-05-14: Ошибка парсинга данных: "))
      << lines[lines.size() - 2];
  EXPECT_EQ(lines.back(), "⚠️  Синхронизация завершена частично");
}

TEST_F(FullSync, TokenRefusedMidRunStopsItsRequestsAndFailsIt) {
  // With two requests let through, the third is the first to be refused and the fourth asks for
  // the seller information, which makes the four requests counted below.
  fake_->revoke_token_after(2);  // the finance report and the funnel come back
  const auto answer = full_sync(false);
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.body.starts_with(
      "Wildberries отклонил токен — подключите кабинет заново на странице «Синхронизация»: Ошибка HTTP 401"))
      << answer.body;
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), (std::vector<std::string>{"error|" + answer.body}));
  EXPECT_EQ(status().message, "❌ Ошибка: " + answer.body);
  // Only a refusal of the token itself drops the connection; this is what makes the second start
  // at the end fail before any request.
  EXPECT_FALSE(status().wildberries_connected);
  EXPECT_FALSE(status().last_sync.has_value());
  // The stocks request met the refusal, which the seller information confirmed; nothing was asked after it.
  const auto requests = fake_->requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[2].status, 401);
  EXPECT_NE(requests[2].target.find("/stocks-report/products/products"), std::string::npos);
  EXPECT_EQ(requests.back().status, 401);
  EXPECT_NE(requests.back().target.find("/api/v1/seller-info"), std::string::npos);
  // What came before the refusal is written; the next start is refused until the cabinet is connected again.
  EXPECT_GT(integer("SELECT count(*) FROM financial_reports"), 0);
  EXPECT_EQ(full_sync(false).body, "❌ Не подключен к Wildberries");
}

TEST_F(FullSync, SetsTheTokensCategoriesExcludeAreNamedAndNotAskedAgain) {
  // A 401 with this detail speaks of one category and not of the whole token. The run therefore
  // goes on with the other sets, keeps the cabinet connected and ends as a success that names the
  // category.
  fake_->fault_json(R"({"role":"advert","status":401,"detail":"token scope not allowed"})").value();
  const std::string named = "OK. Токен без доступа к категориям: «Продвижение»";
  EXPECT_EQ(full_sync(false).body, "\"" + named + "\"");
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"), (std::vector<std::string>{"success|" + named}));
  EXPECT_EQ(status().message, "✅ Синхронизация завершена");
  EXPECT_TRUE(status().wildberries_connected);
  EXPECT_EQ(status().wb_missing_categories, (std::vector<std::string>{"Продвижение"}));
  // The first refusal settles it for the whole category: one advert request is sent, and the later
  // advertising steps are left out.
  EXPECT_EQ(std::ranges::count(fake_->requests(), "advert", &fakes::RecordedRequest::role), 1);
  EXPECT_GT(integer("SELECT count(*) FROM financial_reports"), 0);
  EXPECT_GT(integer("SELECT count(*) FROM stocks_products"), 0);
  EXPECT_EQ(integer("SELECT count(*) FROM campaign_stats"), 0);
  const auto lines = log_lines();
  EXPECT_EQ(std::ranges::count(lines, "⚠️  " + std::string{sync_texts::promotion_missing}), 1);
}

// Answers 500 from the very first request, as the option is given when the fake is started and not
// scripted by a test.
class FullSyncAgainstADownMarketplace : public FullSync {
 protected:
  FullSyncAgainstADownMarketplace() : FullSync({.token = "T", .fail_every_request = 500}) {}
};

// With nothing fetched at all the run is an error and not a partial one, and the same reason
// appears in the answer, the sync_log row, the status and the last log line.
TEST_F(FullSyncAgainstADownMarketplace, RunThatFetchedNothingFailsEverywhere) {
  state_->app_status.with([](AppStatus& s) { s.last_sync = "earlier"; });
  const auto answer = full_sync(false);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.body, "Нет данных: все запросы к Wildberries завершились ошибкой");
  EXPECT_EQ(rows("SELECT status || '|' || message FROM sync_log"),
            (std::vector<std::string>{"error|Нет данных: все запросы к Wildberries завершились ошибкой"}));
  EXPECT_EQ(status().message, "❌ Ошибка: Нет данных: все запросы к Wildberries завершились ошибкой");
  EXPECT_EQ(status().last_sync, "earlier");
  EXPECT_FALSE(status().is_syncing);
  const auto lines = log_lines();
  EXPECT_EQ(lines.back(), "❌ Нет данных: все запросы к Wildberries завершились ошибкой");
  // Looks through every line, since the closing line of a finished run would be wrong anywhere in
  // the log of a failed one.
  for (const auto& line : lines) EXPECT_EQ(line.find("Синхронизация полностью завершена"), std::string::npos) << line;
}

}  // namespace
}  // namespace quillon::app::testing
