// The stock-by-office run against a fake marketplace, called directly and through the command
// `sync_office_stocks`: the requests and lines of a run over two SKUs, its raw copies and dated
// rows, an answer that gives a size's office twice, the failures that skip a SKU or end the run, a
// run in which no SKU answered, and a cancel during the pause. The fake clock makes the pauses pass
// at once.

#include "app/logistics/office_stock_sync.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/analytics/store/stock_tables.h"
#include "core/json/json.h"
#include "core/json/value.h"
#include "tests/app/logistics/logistics_test_support.h"
#include "tests/fakes/fake_wb/fake_wb.h"
#include "tests/support/system_test_support.h"

namespace quillon::logistics {
namespace {

namespace fs = std::filesystem;

// Serves both to script the fake's answers and to pick the matching requests out of its record.
const std::string sizes_path = "/api/v2/stocks-report/products/sizes";

// How a test starts the run: the run itself, or the command through the dispatcher.
enum class Through { run, command };

class OfficeStockSyncTest : public test::MarketplaceTest {
 protected:
  // The folder must exist before a run, and the app state must point at it, so that a run through
  // the command keeps its raw copies in the same place as a direct one.
  OfficeStockSyncTest() {
    fs::create_directories(vault_root_);
    app_state().vault_root = vault_root_;
  }

  void know_skus(const std::vector<std::int64_t>& skus) {
    std::vector<analytics::KnownSkuRow> rows;
    // The name differs from the one in the marketplace's answer, so the rows show which of the two
    // was used.
    for (const std::int64_t nm_id : skus) rows.push_back({nm_id, fmt::format("Товар {}", nm_id)});
    ASSERT_TRUE(analytics::upsert_known_sku(db(), rows));
  }
  // The answers to the sizes requests of the SKU given (in the body's "nmID").
  void answer_sizes(std::string_view answers) { answer_analytics(sizes_path, answers); }
  // Brings both ways of starting to one result type, so a test can make the same checks on each: a
  // refused command's body stands for the error of the direct run. cancel_ reaches the direct run
  // only, which is why the cancel test is not parameterised.
  std::expected<OfficeStockSyncReport, std::string> run_sync() {
    if (through_ == Through::run) return run_office_stock_sync(db(), vault_root_, cancel_, app_handle());
    const webview::Answer answer = invoke("sync_office_stocks");
    if (!answer.ok) return std::unexpected(answer.body);
    auto report = json::read<OfficeStockSyncReport>(answer.body, json::Use::stored_data);
    if (!report) return std::unexpected("unreadable report: " + answer.body);
    return std::move(*report);
  }
  std::string report_json() {
    auto report = run_sync();
    EXPECT_TRUE(report) << report.error();
    if (!report) return "";
    // The duration differs from run to run; zeroing it lets the whole report be compared as text.
    report->duration_ms = 0;
    return json::write(*report).value();
  }
  std::vector<fakes::RecordedRequest> sizes_requests() const {
    auto requests = fake_->requests();
    // The fake records every request it receives, so those to other paths are dropped before
    // counting.
    std::erase_if(requests, [](const auto& request) { return !request.target.ends_with(sizes_path); });
    return requests;
  }

  // Plain TEST_F cases use the direct run; the parameterised fixture overwrites this in its
  // constructor, before run_sync reads it.
  Through through_ = Through::run;
  time::CancelFlag cancel_;
  // Beside the test's database file, so each test has its own.
  fs::path vault_root_ = path().parent_path() / "vault";
};

class OfficeStockSyncPaths : public OfficeStockSyncTest, public ::testing::WithParamInterface<Through> {
 protected:
  OfficeStockSyncPaths() { through_ = GetParam(); }
};

// The generator ends the test names in "Run" or "Command" instead of an index.
INSTANTIATE_TEST_SUITE_P(RunAndCommand, OfficeStockSyncPaths, ::testing::Values(Through::run, Through::command),
                         [](const auto& info) { return info.param == Through::run ? "Run" : "Command"; });

TEST_P(OfficeStockSyncPaths, WithoutKnownSkusNothingIsAsked) {
  // A SKU that only has stock rows is not a known one: the run still refuses, and this row must
  // survive.
  add_office_stock(1, "Коледино", 5);
  const auto report = run_sync();
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error(), "В БД нет известных SKU — сначала запустите основную синхронизацию (Sync вчера).");
  EXPECT_EQ(log_lines().back(), "❌ В БД нет известных SKU — сначала запустите основную синхронизацию (Sync вчера).");
  EXPECT_TRUE(sizes_requests().empty());
  EXPECT_EQ(integer("SELECT COUNT(*) FROM stocks_sizes_offices"), 1);
}

TEST_P(OfficeStockSyncPaths, TwoSkusAreAskedKeptAndWrittenForToday) {
  // Given in descending order, although the requests below must go out for 11 first and then 12.
  know_skus({12, 11});
  add_office_stock(1, "Коледино", 5, 1);
  // Today's row of a SKU the run does not ask about. It must be gone afterwards, because a run
  // replaces the whole day, while yesterday's row stays.
  add_office_stock(1, "Коледино", 6);
  EXPECT_EQ(report_json(),
            R"({"skus_total":2,"skus_synced":2,"skus_failed":0,"rows_inserted":6,"raw_files_ok":2,)"
            R"("raw_files_failed":0,"cancelled":false,"duration_ms":0,"warnings":[]})");

  const auto requests = sizes_requests();
  ASSERT_EQ(requests.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(requests[i].header("Authorization"), "Bearer T");
    // The period runs from 14 days back to the local today, and 11 + i ties each request to its
    // SKU in ascending order.
    EXPECT_EQ(requests[i].body,
              fmt::format(R"({{"currentPeriod":{{"end":"{}","start":"{}"}},"includeOffice":true,"nmID":{},)"
                          R"("orderBy":{{"field":"avgOrders","mode":"asc"}},"stockType":"wb"}})",
                          local_day(), local_day(-14), 11 + i));
  }
  const auto lines = log_lines();
  // Two SKUs at 7 seconds each are 14 seconds, which the estimate gives as 0 minutes.
  const std::vector<std::string> expected{
      "ℹ️  🏪 Logistics V2: синхронизация остатков по складам начата",
      "ℹ️  📦 Найдено 2 SKU в known_skus. Ожидаемое время: ~0 мин (7 сек × 2 SKU из-за WB rate-limit ~3 req/20 сек)",
      fmt::format("ℹ️  📅 Период метрик: {} → {} (окно 14 дней)", local_day(-14), local_day()),
      "ℹ️  🔍 [1/2] SKU 11 «Товар 11» — запрос /stocks-report/products/sizes…",
      "ℹ️  ⏳ Пауза 7 сек (WB rate-limit) перед SKU 2/2",
  };
  // Each line is looked up anywhere in the log, so lines between them do not matter.
  for (const std::string& line : expected) EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
  EXPECT_TRUE(lines.back().starts_with("✅ ✅ Sync остатков завершён: 6 строк по 2 SKU за ")) << lines.back();
  // Just one pause, between the two SKUs: none before the first or after the last. The steps are
  // short so that a cancel is noticed while waiting.
  EXPECT_EQ(clock().pauses().size(), 7u);  // seven steps of one second before SKU 2

  // One index entry per SKU, with the period and options of its request.
  EXPECT_EQ(rows("SELECT endpoint, api_version, params_json FROM raw_index ORDER BY params_json"),
            (std::vector<std::string>{
                fmt::format(R"(wb_stocks_offices|v2|{{"nm_id":11,"period_start":"{}","period_end":"{}",)"
                            R"("stock_type":"wb","include_office":true}})",
                            local_day(-14), local_day()),
                fmt::format(R"(wb_stocks_offices|v2|{{"nm_id":12,"period_start":"{}","period_end":"{}",)"
                            R"("stock_type":"wb","include_office":true}})",
                            local_day(-14), local_day())}));
  EXPECT_EQ(rows("SELECT date, COUNT(*) FROM stocks_sizes_offices GROUP BY date ORDER BY date"),
            (std::vector<std::string>{local_day(-1) + "|1", local_day() + "|6"}));
  // One answer gives three rows: the product's office, the size's office, and a size row without
  // an office whose office figures are -1 for "no value". Two SKUs make the 6 rows of the report.
  EXPECT_EQ(rows("SELECT product_name, size_name, office_name, stock_count_office, buyout_percent_office FROM "
                 "stocks_sizes_offices WHERE nm_id = 11 ORDER BY id"),
            (std::vector<std::string>{"Товар 11|<Общий по складу (nmID)>|Коледино|50|5", "Товар 11|50|Коледино|50|5",
                                      "Товар 11|50||-1|-1"}));

  // A second run on the same day replaces instead of adding: the index keeps its 2 entries and the
  // table its 7 rows, 1 of yesterday and 6 of today.
  EXPECT_TRUE(report_json().contains(R"("rows_inserted":6,"raw_files_ok":2,)"));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 2);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM stocks_sizes_offices"), 7);
}

TEST_P(OfficeStockSyncPaths, AFailedSkuIsSkippedAndARefusedScopeEndsTheRun) {
  know_skus({11, 12});
  // The 500 is repeated so that any further attempt for SKU 12 meets it too. Its body must not
  // reach the warning, which names the status alone.
  answer_sizes(R"({"fixture":"analytics/api.v2.stocks-report.products.sizes.json"},{"status":500,"body":"nmID 1401","repeat":9})");
  EXPECT_EQ(report_json(),
            R"({"skus_total":2,"skus_synced":1,"skus_failed":1,"rows_inserted":3,"raw_files_ok":1,)"
            R"("raw_files_failed":0,"cancelled":false,"duration_ms":0,)"
            R"("warnings":["SKU 12: ошибка WB API — Ошибка HTTP 500"]})");
  const auto lines = log_lines();
  EXPECT_EQ(lines.back(), "⚠️  ⚠️ 1 SKU с ошибками — см. предыдущие warning'и или поле warnings в report'е.");
  // The summary comes just before the hint about failed SKUs, and its mark changes from a tick to
  // a warning sign as soon as one SKU fails.
  EXPECT_TRUE(lines[lines.size() - 2].starts_with("⚠️  ⚠️ Sync остатков завершён: 3 строки по 1 SKU за ")) << lines[lines.size() - 2];

  fake_->reset();
  // The first run stored three rows; with the table emptied, the single seeded row shows whether
  // the next run wrote anything.
  run("DELETE FROM stocks_sizes_offices");
  add_office_stock(1, "Коледино", 5);
  // SKU 11 answers and SKU 12 is refused. Unlike a 500, a 401 ends the run, and the rows already
  // received for SKU 11 are not stored, so the seeded row remains.
  answer_sizes(R"({"fixture":"analytics/api.v2.stocks-report.products.sizes.json"},{"status":401,"body":"unauthorized"})");
  const std::string permission =
      "❌ Токен WB не имеет scope «Аналитика». Откройте https://seller.wildberries.ru → Настройки → Доступ к API и "
      "создайте токен с категорией «Аналитика».";
  const auto refused = run_sync();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), permission);
  EXPECT_EQ(log_lines().back(), "❌ " + permission);
  EXPECT_EQ(rows("SELECT nm_id, stock_count_office FROM stocks_sizes_offices"), std::vector<std::string>{"1|5"});

  fake_->reset();
  // A 400 whose text speaks of the token scope must lead to the same message as the 401.
  answer_sizes(R"({"status":400,"body":"token scope not allowed"})");
  EXPECT_EQ(run_sync().error(), permission);
  // The log must not carry the authorization header, even after refusals.
  for (const auto& line : log_lines()) EXPECT_FALSE(line.contains("Bearer")) << line;
}

// The published sizes answer with its size's office given twice, the second time with 30 units.
std::string sizes_answer_with_a_repeated_office() {
  const std::string fixture = quillon::testing::read_text(fakes::default_wb_fixtures() / "analytics" /
                                                          "api.v2.stocks-report.products.sizes.json");
  // The parsed fixture is edited in place through references into it, so everything except the
  // repeated office stays as published.
  json::Value answer = json::read<json::Value>(fixture, json::Use::stored_data).value();
  auto& data = *answer.get_if<json::Value::Object>()->at("data").get_if<json::Value::Object>();
  auto& size = *data.at("sizes").get_if<json::Value::Array>()->front().get_if<json::Value::Object>();
  auto& offices = *size.at("offices").get_if<json::Value::Array>();
  // A copy, so the first entry keeps its 50 units while the second gets 30.
  json::Value again = offices.front();
  (*again.get_if<json::Value::Object>()->at("metrics").get_if<json::Value::Object>())["stockCount"] = 30;
  offices.push_back(std::move(again));
  return json::write(answer).value();
}

TEST_P(OfficeStockSyncPaths, ASizesOfficeGivenTwiceIsOneRowWithItsUnitsAdded) {
  know_skus({11});
  // Written as JSON a second time, because the script carries the answer's body as a string.
  answer_sizes(R"({"body":)" + json::write(sizes_answer_with_a_repeated_office()).value() + "}");
  EXPECT_TRUE(report_json().contains(R"("skus_synced":1,"skus_failed":0,"rows_inserted":3,)"));
  // Only the size's office changes, to 50 + 30 = 80. The product's office and the size's own total
  // stay at 50, and the repeated entry adds no fourth row.
  EXPECT_EQ(rows("SELECT size_name, office_name, stock_count, stock_count_office FROM stocks_sizes_offices "
                 "WHERE nm_id = 11 ORDER BY id"),
            (std::vector<std::string>{"<Общий по складу (nmID)>|Коледино|50|50", "50|Коледино|50|80", "50||50|-1"}));

  answer_analytics("/api/v2/stocks-report/offices", R"({"fixture":"analytics/api.v2.stocks-report.offices.json"})");
  // The summary row, having no office name, gives no cell.
  const std::string live = ok("get_warehouse_distribution_live");
  // The size's office is one cell with its units added, beside the whole product's office.
  EXPECT_TRUE(live.ends_with(R"("cells":[{"nm_id":11,"product_name":"Товар 11","size_name":"50",)"
                             R"("office_name":"Коледино","stock_units":80},{"nm_id":11,"product_name":"Товар 11",)"
                             R"("size_name":"<Общий по складу (nmID)>","office_name":"Коледино","stock_units":50}]})"))
      << live;
}

// The published sizes answer with its office and its size numbered 0, and a second size whose
// number is a word.
std::string sizes_answer_numbered_zero() {
  const std::string fixture = quillon::testing::read_text(fakes::default_wb_fixtures() / "analytics" /
                                                          "api.v2.stocks-report.products.sizes.json");
  json::Value answer = json::read<json::Value>(fixture, json::Use::stored_data).value();
  auto& data = *answer.get_if<json::Value::Object>()->at("data").get_if<json::Value::Object>();
  (*data.at("offices").get_if<json::Value::Array>()->front().get_if<json::Value::Object>())["officeID"] = 0;
  // This array is separate from the product-level offices changed above, so the zero has to be set
  // in both places.
  auto& sizes = *data.at("sizes").get_if<json::Value::Array>();
  auto& size = *sizes.front().get_if<json::Value::Object>();
  size["chrtID"] = 0;
  (*size.at("offices").get_if<json::Value::Array>()->front().get_if<json::Value::Object>())["officeID"] = 0;
  // Copied after the zeros are set, so the second size differs from the first only in its number,
  // and it is copied before the array grows.
  json::Value odd = sizes.front();
  (*odd.get_if<json::Value::Object>())["chrtID"] = "ноль";
  sizes.push_back(std::move(odd));
  return json::write(answer).value();
}

TEST_P(OfficeStockSyncPaths, ASizeAndAnOfficeNumberedZeroStandBesideTheRowsOfTheProductAndTheSummary) {
  know_skus({11});
  answer_sizes(R"({"body":)" + json::write(sizes_answer_numbered_zero()).value() + "}");
  const std::string named =
      "нечитаемых размеров в остатках по складам пропущено: 1 (размер ноль: поле chrtID — ожидалось число)";
  // The size with the unreadable number costs one warning, not the SKU: it still counts as synced,
  // and the readable size gives its usual rows.
  EXPECT_EQ(report_json(),
            R"({"skus_total":1,"skus_synced":1,"skus_failed":0,"rows_inserted":3,"raw_files_ok":1,)"
            R"("raw_files_failed":0,"cancelled":false,"duration_ms":0,"warnings":[)" + json::write(named).value() + "]}");
  // All three rows have chrt_id 0 and office_id 0, so row_kind alone tells them apart: 1 for the
  // product's office, 0 for the size's office and 2 for the size's summary. Keys without it would
  // merge them.
  EXPECT_EQ(rows("SELECT size_name, chrt_id, office_name, office_id, row_kind, stock_count_office FROM "
                 "stocks_sizes_offices WHERE nm_id = 11 ORDER BY id"),
            (std::vector<std::string>{"<Общий по складу (nmID)>|0|Коледино|0|1|50", "50|0|Коледино|0|0|50",
                                      "50|0||0|2|-1"}));
  // The warning returned in the report is also logged, exactly once.
  EXPECT_EQ(std::ranges::count(log_lines(), "⚠️  " + named), 1);
}

TEST_P(OfficeStockSyncPaths, WhenNoSkuAnswersThePreviousRowsStay) {
  know_skus({11, 12});
  add_office_stock(1, "Коледино", 5);
  // Enough repeats for both SKUs and any further attempts.
  answer_sizes(R"({"status":500,"body":"down","repeat":20})");
  // Failing on each SKU is still a finished run with a report, not an error as with a refused
  // scope, and the table is replaced only when at least one SKU has answered.
  EXPECT_EQ(report_json(),
            R"({"skus_total":2,"skus_synced":0,"skus_failed":2,"rows_inserted":0,"raw_files_ok":0,)"
            R"("raw_files_failed":0,"cancelled":false,"duration_ms":0,"warnings":["SKU 11: ошибка WB API — Ошибка )"
            R"(HTTP 500","SKU 12: ошибка WB API — Ошибка HTTP 500"]})");
  EXPECT_EQ(log_lines().back(),
            "⚠️  ⛔ Ни один SKU не получен — предыдущий снапшот stocks_sizes_offices остался в силе.");
  EXPECT_EQ(rows("SELECT nm_id, stock_count_office FROM stocks_sizes_offices"), std::vector<std::string>{"1|5"});
}

TEST_F(OfficeStockSyncTest, ACancelDuringThePauseKeepsTheTable) {
  know_skus({11, 12});
  add_office_stock(1, "Коледино", 5);
  // Set before the start, so the run stops at 0 of 2 without sending a request.
  cancel_.set();
  EXPECT_EQ(report_json(),
            R"({"skus_total":2,"skus_synced":0,"skus_failed":0,"rows_inserted":0,"raw_files_ok":0,)"
            R"("raw_files_failed":0,"cancelled":true,"duration_ms":0,"warnings":["Прервано пользователем после 0/2 SKU."]})");
  cancel_.clear();

  // Set while the first SKU's answer is on its way: the pause before SKU 2 sees it.
  answer_sizes(R"({"fixture":"analytics/api.v2.stocks-report.products.sizes.json","delay_ms":300})");
  // The answer takes 300 ms of real time and the flag is set after about 100, while the request is
  // under way; the fake clock has no part in this.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel_.set();
  });
  const std::string report = report_json();
  // The thread uses cancel_ of this fixture, so it must end before the test does. report_json
  // records failures without leaving the test, so this line is reached.
  canceller.join();
  // SKU 11 counts as synced and its raw copy is kept, but no rows are inserted: the table is
  // written only by a run that was not cancelled, so a partial snapshot never replaces a full one.
  EXPECT_EQ(report,
            R"({"skus_total":2,"skus_synced":1,"skus_failed":0,"rows_inserted":0,"raw_files_ok":1,)"
            R"("raw_files_failed":0,"cancelled":true,"duration_ms":0,"warnings":["Прервано пользователем после 1/2 SKU."]})");
  EXPECT_TRUE(log_lines().back().starts_with("⚠️  ⛔ Sync прерван. Синхронизировано 1 из 2 SKU за ")) << log_lines().back();
  EXPECT_EQ(rows("SELECT nm_id, stock_count_office FROM stocks_sizes_offices"), std::vector<std::string>{"1|5"});
  // The fake was not reset in between, so this one request covers both runs: the first sent none,
  // and SKU 2 was not asked.
  EXPECT_EQ(sizes_requests().size(), 1u);
}

TEST(OfficeStockRow, NamesComeFromTheKnownSkusWhenThereIsOne) {
  // The office figures are left unset on purpose; the row must carry them as -1, which keeps "not
  // given" apart from a real 0.
  market::FlatSizeOfficeRecord record;
  record.nm_id = 5;
  record.product_name = "из ответа";
  record.office_name = "Коледино";
  const analytics::SkuNames names{{5, "Шарф"}};
  // The known name wins over the one in the answer, which is used only when the SKU is not in the
  // map.
  EXPECT_EQ(to_stock_office_row(record, names, "2026-12-15").product_name, "Шарф");
  const analytics::StockSizeOfficeRow unnamed = to_stock_office_row(record, {}, "2026-12-15");
  EXPECT_EQ(unnamed.product_name, "из ответа");
  EXPECT_EQ(unnamed.date, "2026-12-15");
  EXPECT_EQ(unnamed.stock_count_office, -1);
  EXPECT_EQ(unnamed.avg_orders_office, -1.0);
}

}  // namespace
}  // namespace quillon::logistics
