/*
 * Checks how the stock report fetchers build requests, page through answers and report failures,
 * and how the day join treats its two halves. The fetch fixtures queue fake answers for one
 * endpoint; a test then calls the fetcher and compares the recorded requests, printed lines and
 * pauses with exact expectations. Answers are used up in order, so the fetches in a test must
 * follow the order of its queue. The join tests need no HTTP and pass lambdas as the two halves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/text/truncate.h"
#include "market/wb/stocks/day_join.h"
#include "market/wb/stocks/stock_products_fetch.h"
#include "market/wb/stocks/stocks_sizes_fetch.h"
#include "tests/market/wb/fetch_test_support.h"
#include "tests/market/records/fixture_file.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// The fixture's product with its own nmID.
std::string product_item(std::int64_t nm_id) {
  json::Value answer = wb_fixture_value("analytics/api.v2.stocks-report.products.products.json");
  json::Value item = array_of(object_of(object_of(answer).at("data")).at("items")).front();
  object_of(item)["nmID"] = nm_id;
  return text_of(item);
}

// IDs run upward from first_id, so products_page(3, 151) holds 151, 152 and 153. A count of 0
// gives an empty items array, a valid last page.
std::string products_page(std::size_t count, std::int64_t first_id = 1) {
  std::string items;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) items += ',';
    items += product_item(first_id + static_cast<std::int64_t>(i));
  }
  return R"({"data":{"items":[)" + items + "]}}";
}

class StocksSizesFetch : public FetchTest {
 protected:
  void answer_sizes(std::vector<fakes::FakeAnswer> answers) {
    answer("POST", "analytics", "/api/v2/stocks-report/products/sizes", std::move(answers));
  }
};

TEST_F(StocksSizesFetch, BodyInKeyOrderWithABearerToken) {
  const auto sizes = fetch_stocks_sizes(adapter(), "T", 5, "2025-03-12", "2025-03-12", "wb", true);
  ASSERT_TRUE(sizes.has_value()) << debug_form(sizes.error());
  EXPECT_FALSE(sizes->data.sizes.empty());
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/analytics/api/v2/stocks-report/products/sizes");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer T");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  // Compared as raw text, so key order and spacing count. Keys are alphabetical at both levels,
  // which puts end before start although the call passes the start first.
  EXPECT_EQ(sent[0].body,
            R"({"currentPeriod":{"end":"2025-03-12","start":"2025-03-12"},"includeOffice":true,"nmID":5,)"
            R"("orderBy":{"field":"avgOrders","mode":"asc"},"stockType":"wb"})");
  (void)fetch_stocks_sizes(adapter(), "T", -7, "b", "a", "mp", false);
  // Arguments reach the body unchanged: the period from b to a is not swapped and the negative ID
  // stays. Index 1 relies on the first call having sent exactly one request.
  EXPECT_EQ(requests()[1].body,
            R"({"currentPeriod":{"end":"a","start":"b"},"includeOffice":false,"nmID":-7,)"
            R"("orderBy":{"field":"avgOrders","mode":"asc"},"stockType":"mp"})");
  EXPECT_TRUE(out_lines().empty());
  EXPECT_TRUE(err_lines().empty());
}

TEST_F(StocksSizesFetch, AnswersOtherThanAReadable200) {
  // A well-formed answer that is not the report is asked once, an empty body on every try.
  answer_sizes({reply(201, "x"), reply(204), ok("{}"), on_every_try(ok(""))});
  enum Kind { contract, not_the_record, unread };
  // One row per queued answer, in the same order, because each pass of the loop makes one fetch.
  const struct {
    Kind kind;
    const char* text;
  } expected[] = {
      {contract, "Несоответствие API: Ошибка HTTP x"},
      {contract, "Несоответствие API: Ошибка HTTP "},
      {not_the_record, "Ошибка парсинга данных: data: поле отсутствует (missing field `data`"},
      {unread, "Ошибка при создании HTTP клиента: EOF while parsing a value"},
  };
  for (const auto& e : expected) {
    const auto sizes = fetch_stocks_sizes(adapter(), "T", 5, "2025-03-12", "2025-03-12", "wb", true);
    ASSERT_FALSE(sizes.has_value());
    EXPECT_EQ(sizes.error().as<MarketplaceError::ApiContract>() != nullptr, e.kind == contract) << e.text;
    EXPECT_EQ(sizes.error().as<MarketplaceError::NotTheRecord>() != nullptr, e.kind == not_the_record) << e.text;
    EXPECT_EQ(sizes.error().as<MarketplaceError::HttpClientBuildError>() != nullptr, e.kind == unread) << e.text;
    EXPECT_THAT(display_text(sizes.error()), ::testing::StartsWith(e.text));
  }
  // The 201, the 204 and the {} answer cost one request each, while the empty body is asked for
  // four times before the fetch gives up.
  EXPECT_EQ(requests().size(), 3u + 4u);
  EXPECT_TRUE(out_lines().empty());
}

class StockProductsFetch : public FetchTest {
 protected:
  void answer_pages(std::vector<fakes::FakeAnswer> answers) {
    answer("POST", "analytics", "/api/v2/stocks-report/products/products", std::move(answers));
  }
  auto fetch_all() { return fetch_stock_products_all(adapter(), "T", "2025-03-12", "2025-03-12", "wb"); }

  // Cuts the offset out of each recorded body, in sending order. The key with its quotes and colon
  // is 9 characters long, so in "offset":150, the value starts at at + 9 and the comma at at + 12
  // leaves 3 characters. A comma must follow the number, which holds while orderBy comes after it.
  std::vector<std::string> offsets() {
    std::vector<std::string> found;
    for (const auto& request : requests()) {
      const auto at = request.body.find("\"offset\":");
      found.push_back(request.body.substr(at + 9, request.body.find(',', at) - at - 9));
    }
    return found;
  }
};

TEST_F(StockProductsFetch, OnePageWithItsLines) {
  const std::string body =
      R"({"data":{"items":[)" + product_item(123) + "]}}";
  answer_pages({ok(body)});
  const auto products = fetch_all();
  ASSERT_TRUE(products.has_value()) << debug_form(products.error());
  ASSERT_EQ(products->size(), 1u);
  EXPECT_EQ((*products)[0].nmID, 123);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  const std::string request_body =
      R"({"availabilityFilters":["deficient","actual","balanced","nonActual","nonLiquid","invalidData"],)"
      R"("currentPeriod":{"end":"2025-03-12","start":"2025-03-12"},"limit":150,"offset":0,)"
      R"("orderBy":{"field":"avgOrders","mode":"asc"},"skipDeletedNm":true,"stockType":"wb"})";
  EXPECT_EQ(sent[0].body, request_body);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer T");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  const auto lines = out_lines();
  // The count is exact, so one more line printed by the fetcher breaks this test even if the
  // products are right.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "📝 [stocks-report] Тело запроса: " + request_body);
  EXPECT_EQ(lines[1], "📨 [stocks-report] Статус: 200 OK, Ответ (первые 500 симв): " + text::truncate_chars(body, 500));
  EXPECT_EQ(lines[2], "✅ [get_stocks_products] Успешно десериализован ответ.");
  EXPECT_EQ(lines[3],
            "🔍 [RAW API] первый товар nmID=123, metrics.ordersCount=100, metrics.ordersSum=100000, "
            "metrics.buyoutCount=150, metrics.buyoutSum=150000");
  EXPECT_EQ(lines[4], "      ✓ Получено 1 товар");
  EXPECT_TRUE(pauses().empty());
}

// The sample line shows raw JSON values: a string keeps its quotes and a null stays null. An
// absent metric prints as "MISSING" and an absent nmID as "?". Without a metrics object, without
// items, with an item that is not an object or with text that does not parse, there is no line.
TEST_F(StockProductsFetch, SampleLineMarksWhatIsMissing) {
  const struct {
    const char* answer;
    std::optional<std::string> line;
  } cases[] = {
      {R"({"data":{"items":[{"nmID":123,"metrics":{"ordersCount":4,"ordersSum":1500.5,"buyoutCount":2}}]}})",
       R"(🔍 [RAW API] первый товар nmID=123, metrics.ordersCount=4, metrics.ordersSum=1500.5, metrics.buyoutCount=2, metrics.buyoutSum="MISSING")"},
      {R"({"data":{"items":[{"metrics":{"ordersCount":"4","ordersSum":null,"buyoutCount":2,"buyoutSum":1}}]}})",
       R"(🔍 [RAW API] первый товар nmID="?", metrics.ordersCount="4", metrics.ordersSum=null, metrics.buyoutCount=2, metrics.buyoutSum=1)"},
      {R"({"data":{"items":[{"nmID":1}]}})", std::nullopt},
      {R"({"data":{"items":[]}})", std::nullopt},
      {R"({"data":{"items":[[1,false]]}})", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(first_product_sample_line(c.answer), c.line) << c.answer;
}

// A page of 150 may not be the last, so another request follows with the offset raised by 150; a
// shorter page ends the loop. Hence 150 products cost two requests, the second answered by an
// empty page, and 37 cost one.
TEST_F(StockProductsFetch, PagesOf150UntilAShortOne) {
  const struct {
    std::vector<std::size_t> pages;
    std::vector<std::string> offsets;
  } cases[] = {
      {{150, 0}, {"0", "150"}},
      {{37}, {"0"}},
      {{150, 150, 0}, {"0", "150", "300"}},
  };
  for (const auto& c : cases) {
    // Requests of the previous case must be gone, because offsets() reads all recorded ones.
    // Pauses are instead compared from the index taken next.
    fake().reset();
    const auto pauses_before = static_cast<std::ptrdiff_t>(pauses().size());
    std::vector<fakes::FakeAnswer> answers;
    std::size_t total = 0;
    for (const std::size_t count : c.pages) {
      // total still counts the earlier pages here, so IDs run on without a gap: pages of 150, 150
      // and 0 start at 1, 151 and 301. The last product's ID then equals the total, 300.
      answers.push_back(ok(products_page(count, static_cast<std::int64_t>(total) + 1)));
      total += count;
    }
    answer_pages(std::move(answers));
    const auto products = fetch_all();
    ASSERT_TRUE(products.has_value()) << debug_form(products.error());
    ASSERT_EQ(products->size(), total);
    EXPECT_EQ(products->back().nmID, static_cast<std::int64_t>(total));
    EXPECT_EQ(offsets(), c.offsets);
    const Pauses all = pauses();
    // The pause falls between requests, not after the last: three pages give two pauses, one page
    // gives none.
    EXPECT_EQ(Pauses(all.begin() + pauses_before, all.end()), Pauses(c.pages.size() - 1, 1s));
  }
  // The count is printed per page, not per fetch: no case has a total of 0, yet a line with 0 must
  // appear.
  EXPECT_THAT(out_lines(), ::testing::IsSupersetOf({"      ✓ Получено 150 товаров", "      ✓ Получено 0 товаров",
                                                    "      ✓ Получено 37 товаров"}));
}

// The first page has to be full, or the second would not be requested. The failure ends the
// paging, but the caller still gets the 150 products as a success; the warning line is what tells
// of the cut.
TEST_F(StockProductsFetch, FailedLaterPageKeepsTheEarlierOnes) {
  answer_pages({ok(products_page(150)), reply(400, "bad page")});
  const auto products = fetch_all();
  ASSERT_TRUE(products.has_value()) << debug_form(products.error());
  EXPECT_EQ(products->size(), 150u);
  EXPECT_EQ(out_lines().back(), "      ⚠️  Ошибка при загрузке следующей страницы: Ошибка HTTP 400: bad page");
}

TEST_F(StockProductsFetch, FailedFirstPageIsTheResult) {
  answer_pages({reply(400, "bad page")});
  const auto products = fetch_all();
  ASSERT_FALSE(products.has_value());
  EXPECT_EQ(display_text(products.error()), "Ошибка HTTP 400: bad page");
  EXPECT_THAT(out_lines(), ::testing::Not(::testing::Contains(HasSubstr("Получено"))));
  EXPECT_THAT(out_lines(), ::testing::Not(::testing::Contains(HasSubstr("следующей страницы"))));
}

TEST_F(StockProductsFetch, AnswersThatAreNoPage) {
  // Four fetches follow, each starting with the next answer. None of these is a full page, so no
  // fetch goes on to a second one.
  answer_pages({reply(204), ok(R"({"items":[]})"), ok("null"), on_every_try(broken_off(products_page(1), 20))});
  const auto no_content = fetch_all();
  ASSERT_FALSE(no_content.has_value());
  EXPECT_EQ(display_text(no_content.error()), "Несоответствие API: Ошибка HTTP 204 No Content");

  // Well-formed, but no page: the same answer would come back, so it is asked once.
  const auto no_data = fetch_all();
  ASSERT_FALSE(no_data.has_value());
  ASSERT_NE(no_data.error().as<MarketplaceError::NotTheRecord>(), nullptr) << debug_form(no_data.error());
  ASSERT_EQ(err_lines().size(), 1u);
  EXPECT_THAT(err_lines()[0], ::testing::StartsWith("❌ [get_stocks_products] Ошибка парсинга JSON ответа: missing field `data`"));

  // The published answer may be null: a page without products.
  const auto none = fetch_all();
  ASSERT_TRUE(none.has_value()) << debug_form(none.error());
  EXPECT_TRUE(none->empty());

  const auto broken = fetch_all();
  ASSERT_FALSE(broken.has_value());
  // When the body cannot be read, an error text takes its place and is then parsed as JSON, so the
  // result is a parse error.
  ASSERT_NE(broken.error().as<MarketplaceError::Parse>(), nullptr);
  // Each try of the broken page: the body that broke off, then the text that is no page.
  ASSERT_EQ(err_lines().size(), 9u);
  EXPECT_THAT(err_lines()[1], ::testing::StartsWith("❌ [get_stocks_products] Ошибка чтения тела ответа: "));
  EXPECT_EQ(out_lines().back(), "📨 [stocks-report] Статус: 200 OK, Ответ (первые 500 симв): Ошибка чтения тела");
}

using StockList = std::vector<StockProductData>;

// The outcomes come back as a pair, analytics first, so the failure of one half does not discard
// what the other loaded.
TEST(DayJoin, EachHalfKeepsItsOwnOutcome) {
  const auto funnel_failure = MarketplaceError{MarketplaceError::Timeout{}};
  auto failed_funnel = join_day_analytics_and_stocks(
      [&]() -> std::expected<AnalyticsResult, MarketplaceError> { return std::unexpected(funnel_failure); },
      []() -> std::expected<StockList, MarketplaceError> { return StockList(2); });
  ASSERT_FALSE(failed_funnel.first.has_value());
  EXPECT_EQ(debug_form(failed_funnel.first.error()), "Timeout");
  ASSERT_TRUE(failed_funnel.second.has_value());
  EXPECT_EQ(failed_funnel.second->size(), 2u);

  auto failed_stocks = join_day_analytics_and_stocks(
      []() -> std::expected<AnalyticsResult, MarketplaceError> { return AnalyticsResult{{AnalyticsData{}}}; },
      []() -> std::expected<StockList, MarketplaceError> {
        return std::unexpected(MarketplaceError::Http{400, "x"});
      });
  ASSERT_TRUE(failed_stocks.first.has_value());
  EXPECT_EQ(failed_stocks.first->data.size(), 1u);
  ASSERT_FALSE(failed_stocks.second.has_value());
  EXPECT_EQ(display_text(failed_stocks.second.error()), "Ошибка HTTP 400: x");
}

// Each half waits until the other has begun: only halves that run at the same time both get through.
TEST(DayJoin, HalvesRunAtTheSameTime) {
  std::mutex mutex;
  std::condition_variable changed;
  int begun = 0;
  // Called once by each half. The first sets begun to 1 and waits, which releases the mutex; the
  // second raises it to 2 and passes at once, since wait_for tests the condition before sleeping.
  // If the halves ran one after the other, the first would get false after 30 seconds, so the test
  // would fail instead of hanging.
  const auto meet = [&] {
    std::unique_lock lock{mutex};
    ++begun;
    changed.notify_all();
    return changed.wait_for(lock, 30s, [&] { return begun == 2; });
  };
  auto joined = join_day_analytics_and_stocks(
      [&]() -> std::expected<AnalyticsResult, MarketplaceError> {
        if (!meet()) return std::unexpected(MarketplaceError::Timeout{});
        return AnalyticsResult{};
      },
      [&]() -> std::expected<StockList, MarketplaceError> {
        if (!meet()) return std::unexpected(MarketplaceError::Timeout{});
        return StockList{};
      });
  EXPECT_TRUE(joined.first.has_value());
  EXPECT_TRUE(joined.second.has_value());
}

}  // namespace
}  // namespace quillon::market::testing
