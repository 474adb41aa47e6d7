// The promotions synchronisation against the fake marketplace with its default calendar: the
// answer, the requests and pauses, the stored rows, the raw copy behind the products, the events and
// log lines; then the list and details failures and the refusals of the command.

#include "app/promotions/promotion_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/db/product_attributes.h"
#include "tests/fakes/fake_wb/script.h"
#include "tests/app/sync/range_test_support.h"

namespace quillon::app::testing {
namespace {

using namespace std::chrono_literals;

// Drives the sync command against the fake marketplace on a clock the test controls. Pauses are
// recorded rather than waited out, so elapsed times and timestamps can be compared exactly.
class PromotionSync : public RangeSyncTest {
 protected:
  explicit PromotionSync(fakes::FakeWbOptions fake_options = {.token = "T"}) : RangeSyncTest(std::move(fake_options)) {
    // The clock can be moved by a duration but is wanted at a fixed moment, 2025-03-01 08:00 UTC,
    // so it is advanced by the difference from its starting time. The expected dates and
    // timestamps below all build on this moment.
    range_clock_.advance(time::UtcInstant{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}} + 8h -
                         range_test_now());
  }
  webview::Answer sync() { return harness_.invoke("sync_wb_promotions"); }
  // The calendar answers `types.size()` promotions, ids descending from `types.size()`.
  void list_answers(const std::vector<std::string>& types) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < types.size(); ++i) {
      // Doubled braces are how fmt writes a literal brace. The first type gets the highest id,
      // which makes list order the reverse of id order, and a test can tell which of the two the
      // sync followed.
      entries.push_back(fmt::format(
          R"({{"id":{},"name":"p{}","startDateTime":"2025-03-10T00:00:00Z","endDateTime":"2025-03-20T00:00:00Z","type":"{}"}})",
          types.size() - i, types.size() - i, types[i]));
    }
    ASSERT_TRUE(fake_->script(fakes::FakeScript{.method = "GET", .role = "calendar", .path = "/api/v1/calendar/promotions",
                                                .query = std::nullopt,
                                                .answers = {fakes::FakeAnswer{
                                                    .body = fmt::format(R"({{"data":{{"promotions":[{}]}}}})",
                                                                        fmt::join(entries, ","))}}})
                    .has_value());
  }
  // The number of ids each details request asked for, in order.
  std::vector<std::size_t> details_batches() const {
    std::vector<std::size_t> sizes;
    for (const std::string& request : requests_to("/promotions/details")) {
      std::size_t count = 0;
      // Each id is sent as a parameter of its own, so counting the parameter's name in the request
      // counts the ids. A request for 50 ids adds 50 to the list of sizes.
      for (std::size_t at = request.find("promotionIDs="); at != std::string::npos; at = request.find("promotionIDs=", at + 1)) {
        ++count;
      }
      sizes.push_back(count);
    }
    return sizes;
  }
  // Payloads keep the order in which the events were emitted. Events of earlier runs in the same
  // test are included too, because nothing here clears the harness.
  std::vector<std::string> progress() const {
    std::vector<std::string> found;
    for (const auto& event : harness_.events()) {
      if (event.name == "promotion_sync_progress") found.push_back(event.payload);
    }
    return found;
  }
};

TEST_F(PromotionSync, DownloadsAnalysesAndStoresTheCalendar) {
  // The cost price has to be stored before the run, as the analysis would otherwise end in the
  // undefined verdict and the profit figures below would be zero.
  ASSERT_TRUE(db::upsert_product_attribute(db(), db::ProductAttributeRow{.nm_id = 162579635,
                                                                         .attribute_key = "cost_price",
                                                                         .value = 500.0})
                  .has_value());
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  // The four raw copies match the four requests checked below: the list, one details batch and two
  // for products. The 2100 ms are the three pauses of 700 ms between those requests, since on this
  // clock the work itself takes no time.
  EXPECT_EQ(answer.body,
            R"({"promotions_total":1,"promotions_regular":1,"promotions_auto":0,"products_analyzed":1,)"
            R"("products_undefined_cost_price":0,"raw_blobs_written":4,"raw_blobs_failed":0,)"
            R"("auto_skipped_nomenclatures":0,"elapsed_ms":2100,"warnings":[]})");
  EXPECT_EQ(range_clock_.pauses(), (std::vector<std::chrono::nanoseconds>{700ms, 700ms, 700ms}));

  std::vector<std::string> calendar;
  for (const auto& request : fake_->requests()) {
    if (request.role != "calendar") continue;
    calendar.push_back(request.target);
    EXPECT_EQ(request.header("Authorization").value_or(""), "T");
  }
  ASSERT_EQ(calendar.size(), 4u);
  EXPECT_EQ(calendar[0].rfind("/calendar/api/v1/calendar/promotions?", 0), 0u);
  // The window runs from the present moment to 180 days later, which from March 1 is August 28 at
  // the same hour.
  for (const char* pair : {"startDateTime=2025-03-01T08:00:00Z", "endDateTime=2025-08-28T08:00:00Z", "allPromo=true",
                           "limit=1000"}) {
    EXPECT_NE(calendar[0].find(pair), std::string::npos) << calendar[0];
  }
  EXPECT_EQ(calendar[0].find("offset"), std::string::npos);
  EXPECT_EQ(calendar[1], "/calendar/api/v1/calendar/promotions/details?promotionIDs=123");
  // The products of a promotion take two requests, first those already in the action and then
  // those that are not.
  EXPECT_NE(calendar[2].find("inAction=true"), std::string::npos);
  EXPECT_NE(calendar[3].find("inAction=false"), std::string::npos);

  // The stored name comes from the details, while the progress messages and the log below use the
  // list's name for the same promotion. The promotion's own raw_ref_sha stays NULL here; it is the
  // product rows that point to a raw copy.
  EXPECT_EQ(rows("SELECT promo_id, name, promo_type, start_date, advantages_json, in_promo_action_total, "
                 "in_promo_action_leftovers, not_in_promo_action_total, not_in_promo_action_leftovers, "
                 "participation_percentage, exception_products_count, raw_ref_sha, synced_at FROM wb_promotions"),
            (std::vector<std::string>{R"(123|ХИТЫ ГОДА|regular|2023-06-05T21:00:00Z|["Плашка","Баннер","Топ выдачи товаров"]|123|45|10|3|10|10|NULL|2025-03-01T08:00:00Z)"}));
  EXPECT_EQ(rows("SELECT ranging_json FROM wb_promotions"),
            (std::vector<std::string>{
                R"([{"condition":"productsInPromotion","participationRate":10,"boost":7},{"condition":"calculateProducts","participationRate":20,"boost":17},{"condition":"allProducts","participationRate":35,"boost":30}])"}));
  // With no sales and no other costs set, the profit at 1500 is 1500 - 500 - 330 commission at 22%
  // - 90 tax at 6% = 580, and at 1000 it is 1000 - 500 - 220 - 60 = 220. The row is computed after
  // 2.1 seconds of pauses, hence 08:00:02 with the fraction dropped.
  EXPECT_EQ(rows("SELECT current_price, plan_price, current_discount_pct, plan_discount_pct, currency_code, cost_price, "
                 "cost_price_source, current_commission_pct, current_profit_per_unit, promo_profit_per_unit, "
                 "profit_delta_per_unit, margin_pct_current, margin_pct_promo, abc_class, orders_30d, verdict, "
                 "recommendation, computed_at FROM wb_promotion_products"),
            (std::vector<std::string>{"1500|1000|15|34|RUB|500|attribute|22|580|220|-360|"
                                      "38.666666666666664|22|NULL|0|profitable|"
                                      "Маржа сохраняется (+220 ₽/шт). РЕКОМЕНДУЕМ УЧАСТВОВАТЬ.|2025-03-01T08:00:02Z"}));
  // The comparison yields 1 when the product's key is the hash of the answer for products in the
  // action, so the row can be traced to the exact response it came from.
  EXPECT_EQ(rows("SELECT p.raw_ref_sha = r.sha256 FROM wb_promotion_products p, raw_index r WHERE "
                 "r.endpoint = 'wb_promotion_nomenclatures' AND r.params_json = '{\"promo_id\":123,\"in_action\":true}'"),
            (std::vector<std::string>{"1"}));

  // The meaning of total changes with the stage: it is 0 before the list is known, counts requests
  // during the details and counts regular promotions during the products. A progress bar must
  // therefore start afresh at each stage.
  EXPECT_EQ(progress(),
            (std::vector<std::string>{
                R"j({"stage":"promotions_list","current_idx":0,"total":0,"current_promo_name":null,"message":"Запрашиваю список акций на 180 дней вперёд…"})j",
                R"j({"stage":"promotions_list","current_idx":0,"total":1,"current_promo_name":null,"message":"Найдено 1 акция (1 regular + 0 auto)"})j",
                R"j({"stage":"details","current_idx":0,"total":1,"current_promo_name":null,"message":"Загружаю детальную информацию по акциям…"})j",
                R"j({"stage":"details","current_idx":1,"total":1,"current_promo_name":null,"message":"Детали акций: запрос 1/1 (1 ID)"})j",
                R"j({"stage":"nomenclatures","current_idx":1,"total":1,"current_promo_name":"скидки","message":"Акция 1/1: скидки — анализ SKU…"})j",
                R"j({"stage":"done","current_idx":1,"total":1,"current_promo_name":null,"message":"Готово. Проанализировано 1 SKU за 2,1с"})j"}));
  const std::vector<std::string> lines = log_lines();
  // The range below starts three lines before the end, which is valid only if there are that many
  // lines.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{
                "ℹ️  📅 WB Promotions: акция 123 (скидки): 1 SKU",
                "ℹ️  📅 WB Promotions: готово. Проанализировано 1 SKU, raw blobs 4 ok / 0 fail, время 2100 мс",
                "✅ 📅 Акции синхронизированы: 1 акция, 1 SKU проанализировано"}));
}

// An empty calendar is a success and not an error. The list's raw copy is still written, no pause
// is made, so the elapsed time is 0, and the run closes with its own done message.
TEST_F(PromotionSync, AnEmptyListIsStoredAndEndsTheRun) {
  list_answers({});
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(answer.body,
            R"({"promotions_total":0,"promotions_regular":0,"promotions_auto":0,"products_analyzed":0,)"
            R"("products_undefined_cost_price":0,"raw_blobs_written":1,"raw_blobs_failed":0,)"
            R"("auto_skipped_nomenclatures":0,"elapsed_ms":0,"warnings":[]})");
  // The body is "[]": two bytes.
  EXPECT_EQ(rows("SELECT endpoint, params_json, size_bytes FROM raw_index"),
            (std::vector<std::string>{
                R"(wb_promotions|{"start":"2025-03-01T08:00:00Z","end":"2025-08-28T08:00:00Z","all_promo":true}|2)"}));
  // The trailing slash leaves out the list request, whose path ends at "promotions", and matches
  // the details and products requests that must not be sent.
  EXPECT_EQ(requests_to("/promotions/").size(), 0u);
  ASSERT_FALSE(progress().empty());
  EXPECT_EQ(progress().back(),
            R"j({"stage":"done","current_idx":0,"total":0,"current_promo_name":null,"message":"Список пуст — нечего обрабатывать"})j");
}

TEST_F(PromotionSync, DetailsGoInBatchesOfAHundredInListOrder) {
  list_answers(std::vector<std::string>(250, "auto"));
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(details_batches(), (std::vector<std::size_t>{100, 100, 50}));
  const std::vector<std::string> details = requests_to("/promotions/details");
  ASSERT_EQ(details.size(), 3u);
  // The ids are sent in the order of the list, 250 first, and not sorted.
  EXPECT_NE(details[0].find("promotionIDs=250&promotionIDs=249&"), std::string::npos) << details[0];
  EXPECT_NE(details[2].find("promotionIDs=2&promotionIDs=1"), std::string::npos) << details[2];

  std::vector<std::string> ascending;
  // The raw index describes the same batches with their ids ascending: the first batch, sent as
  // 250 down to 151, is filed as 151 up to 250. The description thus does not depend on the order
  // of the list, and anything that looks a batch up must sort its ids first.
  for (const int first : {151, 51, 1}) {
    std::vector<int> ids;
    for (int id = first; id < first + (first == 1 ? 50 : 100); ++id) ids.push_back(id);
    ascending.push_back(fmt::format(R"({{"ids":[{}]}})", fmt::join(ids, ",")));
  }
  EXPECT_EQ(rows("SELECT params_json FROM raw_index WHERE endpoint = 'wb_promotion_details' ORDER BY rowid"), ascending);
  std::vector<std::string> batch_events;
  // The stage also opens with a general details event at index 0, which this filter leaves out so
  // that one event per request remains.
  for (const std::string& event : progress()) {
    if (event.find("Детали акций: запрос") != std::string::npos) batch_events.push_back(event);
  }
  EXPECT_EQ(batch_events,
            (std::vector<std::string>{
                R"j({"stage":"details","current_idx":1,"total":3,"current_promo_name":null,"message":"Детали акций: запрос 1/3 (100 ID)"})j",
                R"j({"stage":"details","current_idx":2,"total":3,"current_promo_name":null,"message":"Детали акций: запрос 2/3 (100 ID)"})j",
                R"j({"stage":"details","current_idx":3,"total":3,"current_promo_name":null,"message":"Детали акций: запрос 3/3 (50 ID)"})j"}));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_promotions"), 250);
}

// Id 2 stands in the list twice. It is asked for once, at the place where it first appears, and
// stored as one row, and the repetition does not raise a warning.
TEST_F(PromotionSync, AnIdTheListRepeatsIsAskedForOnce) {
  std::vector<std::string> entries;
  for (const int id : {2, 123, 2}) {
    entries.push_back(fmt::format(
        R"({{"id":{},"name":"p{}","startDateTime":"2025-03-10T00:00:00Z","endDateTime":"2025-03-20T00:00:00Z","type":"auto"}})",
        id, id));
  }
  // The script holds an answer's body as a JSON string, so the inner document is written through
  // json::write, which adds the quotes and escapes.
  script(R"({"method":"GET","role":"calendar","path":"/api/v1/calendar/promotions","answers":[{"body":)" +
         json::write(fmt::format(R"({{"data":{{"promotions":[{}]}}}})", fmt::join(entries, ","))).value() + "}]}");
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(answer.body.find(R"("warnings":[])"), std::string::npos) << answer.body;
  EXPECT_EQ(requests_to("/promotions/details"),
            (std::vector<std::string>{"GET /calendar/api/v1/calendar/promotions/details?promotionIDs=2&promotionIDs=123"}));
  // The details answer covers promotion 123 but not 2, so 2 keeps the list's name and has no
  // totals. A promotion absent from the details is still stored.
  EXPECT_EQ(rows("SELECT promo_id, name, in_promo_action_total FROM wb_promotions ORDER BY promo_id"),
            (std::vector<std::string>{"2|p2|NULL", "123|ХИТЫ ГОДА|123"}));
}

TEST_F(PromotionSync, APromotionWithoutItsIdOrDatesIsLeftOutAndCounted) {
  // The second entry lacks its end date as well as its id, yet the counts are one and one: the
  // missing id is settled first and the entry is not counted again for its dates. Both counts
  // share a single warning.
  script(R"({"method":"GET","role":"calendar","path":"/api/v1/calendar/promotions","answers":[{"body":)" +
         json::write(std::string(R"({"data":{"promotions":[)"
                                 R"({"id":2,"name":"p2","startDateTime":"2025-03-10T00:00:00Z","endDateTime":"2025-03-20T00:00:00Z","type":"auto"},)"
                                 R"({"name":"без id","startDateTime":"2025-03-10T00:00:00Z","type":"auto"},)"
                                 R"({"id":3,"name":"p3","type":"auto"}]}})"))
             .value() +
         "}]}");
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(answer.body.find(R"("warnings":["акций без id пропущено: 1; акций без дат пропущено: 1"])"),
            std::string::npos)
      << answer.body;
  EXPECT_EQ(rows("SELECT promo_id, name, start_date, end_date FROM wb_promotions ORDER BY promo_id"),
            (std::vector<std::string>{"2|p2|2025-03-10T00:00:00Z|2025-03-20T00:00:00Z"}));
}

TEST_F(PromotionSync, AHundredIdsTakeOneRequestAndAHundredAndOneTwo) {
  // These sizes sit on either side of the limit: exactly 100 ids must not be followed by an empty
  // second request, and the 101st must not be lost.
  for (const auto& [count, batches] : {std::pair{std::size_t{100}, std::vector<std::size_t>{100}},
                                       std::pair{std::size_t{101}, std::vector<std::size_t>{100, 1}}}) {
    // Without the reset the requests of the first round would still be there, and the second round
    // would see batches of 100, 100 and 1.
    fake_->reset();
    list_answers(std::vector<std::string>(count, "auto"));
    ASSERT_TRUE(sync().ok) << count;
    EXPECT_EQ(details_batches(), batches) << count;
  }
}

// The type is compared as it stands, without trimming or folding case, so "Regular" and " regular"
// are neither regular nor auto. They count in the total and in neither of the other two numbers,
// and they are not reported as skipped autos.
TEST_F(PromotionSync, OnlyTheExactRegularTypeHasItsProductsAnalysed) {
  struct Case {
    const char* name;
    std::vector<std::string> types;
    std::string counts;  // promotions_total .. promotions_auto of the answer
    std::size_t products_requests;
    std::uint64_t auto_skipped;
    std::string last_stage;
  };
  // In the first case the ids run from 4 down to 1, so the one exact match, the last entry, has id
  // 1. It takes two product requests, one for each value of inAction.
  const std::vector<Case> cases{
      {"odd types", {"Regular", " regular", "", "regular"}, R"("promotions_total":4,"promotions_regular":1,"promotions_auto":0)",
       2, 0, R"("stage":"done","current_idx":1,"total":1)"},
      {"auto only", {"auto", "auto", "auto"}, R"("promotions_total":3,"promotions_regular":0,"promotions_auto":3)", 0, 3,
       R"("stage":"done","current_idx":0,"total":0)"},
  };
  for (const Case& c : cases) {
    fake_->reset();
    list_answers(c.types);
    const webview::Answer answer = sync();
    ASSERT_TRUE(answer.ok) << c.name << answer.body;
    EXPECT_NE(answer.body.find(c.counts), std::string::npos) << c.name << answer.body;
    EXPECT_NE(answer.body.find(fmt::format(R"("auto_skipped_nomenclatures":{},)", c.auto_skipped)), std::string::npos)
        << c.name << answer.body;
    const std::vector<std::string> products = requests_to("/promotions/nomenclatures");
    EXPECT_EQ(products.size(), c.products_requests) << c.name;
    // The ampersand ends the number, so an id such as 10 would not pass for 1. In the case with
    // autos alone the loop has nothing to check, and the size comparison above carries the test.
    for (const std::string& request : products) EXPECT_NE(request.find("promotionID=1&"), std::string::npos) << request;
    ASSERT_FALSE(progress().empty());
    EXPECT_NE(progress().back().find(c.last_stage), std::string::npos) << c.name << progress().back();
  }
}

// Two runs over the same 250 promotions. The first fills promotion 250 with details; the second
// loses the batch that holds it, which shows that the upsert clears the old details and does not
// keep them.
TEST_F(PromotionSync, AFailedDetailsBatchStoresItsPromotionsWithoutDetails) {
  std::string details = quillon::testing::read_text(fakes::default_wb_fixtures() / "calendar" /
                                                    "api.v1.calendar.promotions.details.json");
  const std::size_t id_at = details.find("\"id\":123");
  ASSERT_NE(id_at, std::string::npos) << details;
  // Both texts are eight characters long. Id 250 is the first of the list, so it falls into the
  // batch that gets the scripted answer.
  details.replace(id_at, 8, "\"id\":250");
  const auto details_answers = [&](fakes::FakeAnswer first) {
    ASSERT_TRUE(fake_->script(fakes::FakeScript{.method = "GET", .role = "calendar",
                                                .path = "/api/v1/calendar/promotions/details", .query = std::nullopt,
                                                .answers = {std::move(first)}})
                    .has_value());
  };
  list_answers(std::vector<std::string>(250, "auto"));
  details_answers(fakes::FakeAnswer{.body = details});
  const webview::Answer filled = sync();
  ASSERT_TRUE(filled.ok);
  // The first run has to be proven complete here; otherwise the NULL values expected later could
  // come from details that were not stored in the first place.
  ASSERT_NE(filled.body.find(R"("warnings":[])"), std::string::npos) << filled.body;
  ASSERT_EQ(rows("SELECT name, in_promo_action_total FROM wb_promotions WHERE promo_id = 250"),
            (std::vector<std::string>{"ХИТЫ ГОДА|123"}));

  fake_->reset();
  list_answers(std::vector<std::string>(250, "auto"));
  details_answers(fakes::FakeAnswer{.status = 400, .fixture = "errors/400.json"});
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  // One failed batch does not stop the others, and the 400 is not tried again: there are three
  // requests, the same as in a run without errors.
  EXPECT_EQ(details_batches(), (std::vector<std::size_t>{100, 100, 50}));
  const auto result = json::read<promotions::PromotionsSyncResult>(answer.body, json::Use::stored_data).value();
  ASSERT_EQ(result.warnings.size(), 1u) << answer.body;
  EXPECT_EQ(result.warnings[0].rfind("get_promotion_details(batch of 100) failed: ", 0), 0u) << result.warnings[0];
  // Everything that came from the details is NULL again and the name is back to the list's p250. A
  // raw key passed as absent would have been kept, but these columns follow the latest run.
  EXPECT_EQ(rows("SELECT name, description IS NULL, advantages_json IS NULL, ranging_json IS NULL, "
                 "in_promo_action_total IS NULL, participation_percentage IS NULL, exception_products_count IS NULL "
                 "FROM wb_promotions WHERE promo_id = 250"),
            (std::vector<std::string>{"p250|1|1|1|1|1|1"}));
  // The lost batch held the ids 151 to 250, and all hundred rows are stored from the list alone.
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_promotions WHERE promo_id > 150"), 100);
  const std::vector<std::string> lines = log_lines();
  ASSERT_GE(lines.size(), 2u);
  // With warnings the closing line is a summary with their number, and the warnings follow on
  // lines of their own. One warning puts the summary second from the end.
  EXPECT_EQ(lines[lines.size() - 2],
            "⚠️  📅 Акции синхронизированы с предупреждениями (1 шт.). Подробности — в журнале.");
  EXPECT_EQ(lines.back(), "⚠️     ⚠ " + result.warnings[0]);
}

TEST_F(PromotionSync, AProductsRequestAnswered429IsRetriedAfterTheClientsWait) {
  script(R"({"method":"GET","role":"calendar","path":"/api/v1/calendar/promotions/nomenclatures","answers":[{"status":429,"fixture":"errors/429.json"}]})");
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(answer.body.find(R"("products_analyzed":1,)"), std::string::npos) << answer.body;
  EXPECT_NE(answer.body.find(R"("warnings":[])"), std::string::npos) << answer.body;
  // Two requests are the normal number for one promotion; the third is the repeat of the one
  // answered 429. The retry succeeds, so it leaves no trace in the warnings.
  EXPECT_EQ(requests_to("/promotions/nomenclatures").size(), 3u);
  // The pauses are held in a variable because the iterator that find returns is compared with the
  // end of the same vector. The 20 seconds pass on the test clock only.
  const std::vector<std::chrono::nanoseconds> pauses = range_clock_.pauses();
  EXPECT_NE(std::ranges::find(pauses, std::chrono::nanoseconds{20s}), pauses.end());
}

TEST_F(PromotionSync, AMissingProfileFailsAndAnInactiveConnectionStillRuns) {
  // Without a profile there is no token to send, so the run must fail before it makes its first
  // request.
  std::filesystem::remove(vault::profile_file_path());
  const webview::Answer missing = sync();
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.body.find("Ошибка загрузки профиля: "), std::string::npos) << missing.body;
  EXPECT_EQ(requests_to("/calendar/").size(), 0u);

  std::string inactive = wb_profile_with_token;
  // The length 13 covers "active":true with its quotes, so the flag is replaced and the rest of
  // the profile stays as it was. The flag does not stop the sync; the token is enough.
  inactive.replace(inactive.find(R"("active":true)"), 13, R"("active":false)");
  quillon::testing::write_text(vault::profile_file_path(), inactive);
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(answer.body.find(R"("promotions_total":1,)"), std::string::npos) << answer.body;
}

TEST_F(PromotionSync, AFailedListEndsTheRunAndStoresNothing) {
  // Four failures are scripted so that a client that tries again meets another 500 instead of the
  // default calendar.
  script(R"({"method":"GET","role":"calendar","path":"/api/v1/calendar/promotions","answers":[{"status":500},{"status":500},{"status":500},{"status":500}]})");
  const webview::Answer answer = sync();
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.body.find("get_calendar_promotions failed: "), std::string::npos) << answer.body;
  EXPECT_EQ(integer("SELECT COUNT(*) FROM wb_promotions"), 0);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 0);
  // The one event is the opening message of the list stage. No done event follows a failed run, so
  // a listener has to learn of the end from the command's error.
  EXPECT_EQ(progress().size(), 1u);
}

// The first seller has no marketplace at all and the token belongs to the second. The lookup does
// not move on to the next seller, so the user is told to connect an account although the profile
// holds a token.
TEST_F(PromotionSync, ATokenOnlyAtTheSecondSellerIsNotFound) {
  quillon::testing::write_text(
      vault::profile_file_path(),
      R"({"sellers":[{"id":"a","name":"a","marketplaces":{}},{"id":"b","name":"b","marketplaces":{"wildberries":)"
      R"({"token":"T","last_validated":null,"active":true,"additional_params":{}}}}],"spreadsheet_id":null})");
  const webview::Answer answer = sync();
  EXPECT_FALSE(answer.ok);
  EXPECT_NE(answer.body.find("Токен Wildberries не найден. Подключите кабинет на странице «Синхронизация»."),
            std::string::npos)
      << answer.body;
}

// The marketplace's published limits enforced by the fake on the run's own clock.
class PromotionSyncAgainstLimits : public PromotionSync {
 protected:
  PromotionSyncAgainstLimits()
      : PromotionSync({.token = "T",
                       .limits = fakes::FakeLimits::read_table(fakes::default_wb_fixtures() / "limits.json").value()}) {}
};

TEST_F(PromotionSyncAgainstLimits, TwoHundredFiftyPromotionsMeetNo429) {
  std::vector<std::string> types(250, "auto");
  // Every twelfth index from 0 to 228 becomes regular, which makes 20 regular promotions spread
  // among 230 autos.
  for (std::size_t i = 0; i < 240; i += 12) types[i] = "regular";
  list_answers(types);
  const webview::Answer answer = sync();
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(answer.body.find(R"("promotions_total":250,"promotions_regular":20,"promotions_auto":230,)"),
            std::string::npos)
      << answer.body;
  EXPECT_NE(answer.body.find(R"("warnings":[])"), std::string::npos) << answer.body;
  // Collecting the targets, and not just a count, lets a failure name the requests that came too
  // soon.
  std::vector<std::string> refused;
  for (const auto& request : fake_->requests()) {
    if (request.status == 429) refused.push_back(request.target);
  }
  EXPECT_EQ(refused, std::vector<std::string>{});
  // One list request, three details batches for 250 ids and two product requests for each of the
  // 20 regular promotions. A retry after a refusal would raise the sum above 44.
  EXPECT_EQ(requests_to("/calendar/").size(), 1u + 3u + 40u);
}

}  // namespace
}  // namespace quillon::app::testing
