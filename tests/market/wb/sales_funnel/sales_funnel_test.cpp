/*
 * Checks the sales funnel from the caller's parameters to the analytics rows. The call checks the
 * period, derives an earlier one to compare with, applies the filters, loads pages by offset until
 * a short one, and turns each product into rows per metric and period. Fetch tests run this
 * against a fake server with a set clock and compare request bodies and printed banners. Two plain
 * tests check the reading of filters and the making of rows without any requests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "market/wb/sales_funnel/funnel_request.h"
#include "market/wb/sales_funnel/sales_funnel_fetch.h"
#include "market/wb/sales_funnel/sales_funnel_rows.h"
#include "tests/market/wb/fetch_test_support.h"
#include "tests/market/records/fixture_file.h"

namespace quillon::market::testing {
namespace {

using namespace std::chrono;
using ::testing::StartsWith;

constexpr const char* funnel_path = "/api/analytics/v3/sales-funnel/products";

// Midnight UTC of the date unless a time of day is given.
time::UtcInstant at(int y, unsigned m, unsigned d, seconds time_of_day = 0s) {
  return time::UtcInstant{sys_days{year{y} / month{m} / d}} + time_of_day;
}

AnalyticsParams one_day(int y, unsigned m, unsigned d, std::map<std::string, std::string> filters = {}) {
  // The end is the last second of the day, because a period whose end equals its start is refused.
  return {.filters = std::move(filters), .date_from = at(y, m, d), .date_to = at(y, m, d, 23h + 59min + 59s)};
}

// `count` copies of the fixture's product, numbered from `first_id`.
std::string funnel_page(std::size_t count, std::int64_t first_id = 1) {
  json::Value answer = wb_fixture_value("analytics/api.analytics.v3.sales-funnel.products.json");
  json::Value product = array_of(object_of(object_of(answer).at("data")).at("products")).front();
  json::Value::Array products;
  for (std::size_t i = 0; i < count; ++i) {
    // The one product is renumbered in place, and push_back then stores a copy, so earlier copies
    // keep their numbers. Three products from 1001 are 1001, 1002 and 1003.
    object_of(object_of(product).at("product"))["nmId"] = first_id + static_cast<std::int64_t>(i);
    products.push_back(product);
  }
  return text_of(json::Value{json::Value::Object{{"data", json::Value::Object{{"products", std::move(products)}}}}});
}

// The five lines of a banner, with an empty line before and after the frame. The middle line comes
// ready padded, side borders included.
std::vector<std::string> box(const std::string& middle) {
  std::string rule;
  // The character takes three bytes in UTF-8, so it is appended as a string; the constructor that
  // repeats a single char can't build this line.
  for (int i = 0; i < 60; ++i) rule += "═";
  return {"", "╔" + rule + "╗", middle, "╚" + rule + "╝", ""};
}

class SalesFunnel : public FetchTest {
 protected:
  // The earliest allowed past period is counted back from this date, so moving the clock to
  // another day changes the expected dates below.
  SalesFunnel() { clock_.advance(2h); }  // now: 2025-03-12T12:00:00Z

  void answer_pages(std::vector<fakes::FakeAnswer> answers) { answer("POST", "analytics", funnel_path, std::move(answers)); }
  auto fetch(const AnalyticsParams& params) { return get_sales_funnel_products(adapter(), "T", params); }
};

TEST_F(SalesFunnel, RequestOfADayWithNoFilters) {
  auto entry = get_sales_funnel_products_entry(adapter(), "T", one_day(2025, 3, 12));
  // Making the entry sends nothing; the request goes out when the entry is called.
  EXPECT_TRUE(requests().empty());
  const auto result = entry();
  ASSERT_TRUE(result.has_value()) << debug_form(result.error());
  EXPECT_EQ(result->data.size(), 42u);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, std::string{"/analytics"} + funnel_path);
  EXPECT_EQ(sent[0].header("Authorization"), "T");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  // For the single day 03-12 the past period is the two days before it, 03-10 to 03-11. Empty
  // filters still appear as empty lists, and the page size is 1000.
  EXPECT_EQ(sent[0].body,
            R"({"selectedPeriod":{"start":"2025-03-12","end":"2025-03-12"},"pastPeriod":{"start":"2025-03-10","end":"2025-03-11"},)"
            R"("nmIds":[],"brandNames":[],"subjectIds":[],"tagIds":[],"skipDeletedNm":false,)"
            R"("orderBy":{"field":"openCard","mode":"desc"},"limit":1000,"offset":0})");
  std::vector<std::string> expected{"", "✅ УСПЕШНО ПОЛУЧЕНЫ ДАННЫЕ!", "✅ Получено товаров: 1"};
  for (const auto& line : box("║  ✅ АНАЛИТИКА УСПЕШНО ЗАГРУЖЕНА" + std::string(28, ' ') + "║")) expected.push_back(line);
  EXPECT_EQ(out_lines(), expected);
}

// A page of 1000 products is full and leads to a second request; three products end the loop. The
// rows of both pages are joined in order, 42 for each of the 1003 products.
TEST_F(SalesFunnel, PagesUntilAShortOne) {
  answer_pages({ok(funnel_page(1000)), ok(funnel_page(3, 1001))});
  const auto result = fetch(one_day(2025, 3, 12));
  ASSERT_TRUE(result.has_value()) << debug_form(result.error());
  ASSERT_EQ(result->data.size(), 1003u * 42);
  EXPECT_EQ(result->data.back().dimensions.at("nm_id"), "1003");
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_THAT(sent[0].body, ::testing::EndsWith(R"("limit":1000,"offset":0})"));
  EXPECT_THAT(sent[1].body, ::testing::EndsWith(R"("limit":1000,"offset":1000})"));
  // Up to the offset the two bodies are identical, so the later page belongs to the same selection
  // and sorting.
  EXPECT_EQ(sent[0].body.substr(0, sent[0].body.find("\"offset\"")), sent[1].body.substr(0, sent[1].body.find("\"offset\"")));
  EXPECT_THAT(out_lines(), ::testing::Contains("✅ Получено товаров: 1003"));
}

TEST_F(SalesFunnel, FiltersSetThePageSizeAndTheFirstOffset) {
  answer_pages({ok(funnel_page(2)), ok(funnel_page(1))});
  const auto result = fetch(one_day(2025, 3, 12, {{"limit", "2"}, {"offset", "10"}}));
  ASSERT_TRUE(result.has_value()) << debug_form(result.error());
  EXPECT_EQ(result->data.size(), 3u * 42);
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_THAT(sent[0].body, ::testing::EndsWith(R"("limit":2,"offset":10})"));
  // The offset grows by the page size from where the filter put it: 10 + 2 = 12. One product is
  // fewer than the limit of two, so no third request follows.
  EXPECT_THAT(sent[1].body, ::testing::EndsWith(R"("limit":2,"offset":12})"));
}

// The checks run before anything is sent, and a refused period prints to the error output alone.
// Equal instants count as an end that is not after the start.
TEST_F(SalesFunnel, PeriodChecksSendNothing) {
  const struct {
    AnalyticsParams params;
    const char* message;
  } cases[] = {
      {{.date_from = at(2025, 3, 12), .date_to = at(2025, 3, 12)}, "End date must be after start date"},
      {{.date_from = at(2025, 3, 12), .date_to = at(2025, 3, 11)}, "End date must be after start date"},
      {{.date_from = at(2025, 1, 1), .date_to = at(2026, 1, 2)}, "Period cannot exceed 365 days, got: 366 days"},
  };
  for (const auto& c : cases) {
    const auto result = fetch(c.params);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(display_text(result.error()), std::string{"Несоответствие API: "} + c.message);
    EXPECT_EQ(err_lines().back(), std::string{"❌ "} + c.message);
  }
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(out_lines().empty());

  // The longest period that passes: 2024 has 366 calendar days, but from midnight on the first to
  // 23:59:59 on the last is 365 whole days and a rest, and whole days are compared.
  const auto longest = fetch({.date_from = at(2024, 1, 1), .date_to = at(2024, 12, 31, 23h + 59min + 59s)});
  ASSERT_TRUE(longest.has_value()) << debug_form(longest.error());
  EXPECT_EQ(requests().size(), 1u);
}

// Two days before 2024-03-13 is 03-11, one day more than 365 days before 2025-03-12. The start is
// moved up to 03-12, where the past period also ends, so it shrinks to one day and the change is
// announced.
TEST_F(SalesFunnel, PastPeriodStartsNoEarlierThanAYearAgo) {
  const auto result = fetch(one_day(2024, 3, 13));
  ASSERT_TRUE(result.has_value()) << debug_form(result.error());
  EXPECT_EQ(out_lines().front(), "⚠️  Прошлый период был раньше чем 365 дней назад, приводим к: 2024-03-12");
  ASSERT_EQ(requests().size(), 1u);
  EXPECT_THAT(requests()[0].body, ::testing::HasSubstr(R"("pastPeriod":{"start":"2024-03-12","end":"2024-03-12"})"));
}

// An empty list is a success with no rows. The hints take the place of the closing banner.
TEST_F(SalesFunnel, NoProducts) {
  answer_pages({ok(R"({"data":{"products":[]}})")});
  const auto result = fetch(one_day(2025, 3, 12));
  ASSERT_TRUE(result.has_value()) << debug_form(result.error());
  EXPECT_TRUE(result->data.empty());
  EXPECT_EQ(out_lines(), (std::vector<std::string>{
                             "",
                             "✅ УСПЕШНО ПОЛУЧЕНЫ ДАННЫЕ!",
                             "✅ Получено товаров: 0",
                             "",
                             "⚠️  ВНИМАНИЕ: Возвращен пустой список товаров!",
                             "   Возможные причины:",
                             "   1️⃣  В аккаунте нет товаров за этот период",
                             "   3️⃣  Период слишком свежий (данные обновляются с задержкой)",
                             "   4️⃣  Нет данных в WB за указанный период",
                         }));
}

TEST_F(SalesFunnel, AnswerWithoutDataAndTheErrorBanner) {
  const std::string body = R"({"products":[]})";
  answer_pages({ok(body)});
  const auto result = fetch(one_day(2025, 3, 12));
  ASSERT_FALSE(result.has_value());
  const auto* refused = result.error().as<MarketplaceError::NotTheRecord>();
  ASSERT_NE(refused, nullptr) << debug_form(result.error());
  // The path names the missing key: the products stand at the top level here instead of under
  // data.
  EXPECT_EQ(refused->path, "data");
  // The one try says why its answer did not read: the same answer would come back.
  EXPECT_EQ(err_lines(), (std::vector<std::string>{"❌ Ошибка парсинга JSON: " + refused->reader_error,
                                                   "   Попытка распарсить ответ: " + body}));
  EXPECT_EQ(requests().size(), 1u);
  // The banner carries the debug form of the same error that the caller receives, printed on the
  // ordinary output, while the parsing details above go to the error output.
  std::vector<std::string> expected{"", "❌ ОШИБКА при получении аналитики!", "❌ Детали ошибки: " + debug_form(result.error())};
  for (const auto& line : box("║  ❌ ОШИБКА ПРИ ПОЛУЧЕНИИ АНАЛИТИКИ" + std::string(25, ' ') + "║")) expected.push_back(line);
  EXPECT_EQ(out_lines(), expected);
  // Compares just the beginning, since the reader's message goes on after the field name.
  EXPECT_THAT(out_lines()[2], StartsWith("❌ Детали ошибки: NotTheRecord { path: \"data\", refusal: \"поле отсутствует\", "
                                         "reader_error: \"missing field `data`"));
}

// The first call uses the full page and the 403, and the second one starts at the broken answers.
// Products already loaded are dropped with the error.
TEST_F(SalesFunnel, FailingLaterPageFailsTheWholeCall) {
  answer_pages({ok(funnel_page(1000)), reply(403, "denied"), on_every_try(broken_off(funnel_page(1), 40))});
  const auto refused = fetch(one_day(2025, 3, 12));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(display_text(refused.error()), "Ошибка HTTP 403");
  EXPECT_THAT(out_lines(), ::testing::Contains(R"(❌ Детали ошибки: Http { status: 403, body: "denied" })"));
  // The success lines wait until the last page has been read, so 1000 products loaded before the
  // refusal leave no sign of success.
  EXPECT_THAT(out_lines(), ::testing::Not(::testing::Contains(StartsWith("✅"))));

  const auto broken = fetch(one_day(2025, 3, 12));
  ASSERT_FALSE(broken.has_value());
  ASSERT_NE(broken.error().as<MarketplaceError::ResponseReadError>(), nullptr) << debug_form(broken.error());
  EXPECT_THAT(err_lines().back(), StartsWith("❌ Ошибка чтения ответа: "));
}

TEST(FunnelFilters, ReadAsTheCallerWroteThem) {
  // Starts from a fresh request for each key, so one filter can't influence the result of another.
  const auto read = [](std::string key, std::string value) {
    WBSalesFunnelRequest request;
    apply_funnel_filters({{key, value}}, request);
    return request;
  };
  const struct {
    const char* value;
    std::int32_t limit;
  } limits[] = {{"0", 1}, {"-5", 1}, {"5000", 1000}, {"abc", 50}, {"", 50}, {" 100", 50}, {"+7", 7}, {"99999999999", 50}};
  for (const auto& l : limits) EXPECT_EQ(read("limit", l.value).limit, l.limit) << l.value;
  // Unlike the limit, the offset is not held within a range: a negative value passes through, and
  // text that does not read gives 0.
  EXPECT_EQ(read("offset", "-10").offset, -10);
  EXPECT_EQ(read("offset", "x").offset, 0);
  // Lists are split at commas and their parts trimmed. A part that is no number is skipped without
  // discarding the rest, and blank parts are dropped from number and name lists alike.
  EXPECT_EQ(read("nm_ids", "1, 2,x,3").nmIds, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(read("subject_ids", ",-4,").subjectIds, (std::vector<std::int64_t>{-4}));
  EXPECT_EQ(read("tag_ids", "9").tagIds, (std::vector<std::int64_t>{9}));
  EXPECT_EQ(read("brand_names", "A, ,B").brandNames, (std::vector<std::string>{"A", "B"}));
  // The word true is accepted in any case but without trimming, so " true" leaves the flag off.
  EXPECT_TRUE(read("skip_deleted_nm", "TRUE").skipDeletedNm);
  for (const char* value : {"yes", "1", " true"}) EXPECT_FALSE(read("skip_deleted_nm", value).skipDeletedNm) << value;
  // A map with other keys keeps the page size of 1000.
  EXPECT_EQ(read("nm_ids", "1").limit, 1000);
}

// Three periods of 14 metrics make 42 rows. The few values set on the product differ from one
// another, so a metric read from the wrong field or period shows up.
TEST(SalesFunnelRows, FortyTwoRowsAProduct) {
  WBSalesFunnelProduct product;
  product.product.nmId = 123456;
  product.product.subjectId = -7;
  product.product.vendorCode = "V-1";
  product.product.subjectName = "Кроссовки";
  product.statistic.selected.openCount = 12;
  // The past period and the comparison are optional and have to be created before their fields can
  // be set.
  product.statistic.past.emplace().openCount = 5;
  product.statistic.selected.conversions.buyoutPercent = 41.5;
  product.statistic.comparison.emplace().avgPriceDynamic = -3.25;
  product.statistic.comparison->conversions.addToCartPercent = 2.5;
  const time::UtcInstant date = at(2025, 3, 12);
  const auto rows = sales_funnel_to_analytics(product, date);
  ASSERT_EQ(rows.size(), 42u);
  using M = AnalyticsMetric;
  // The order is part of what is checked, since the assertions below find values by position.
  const std::vector<M> period_order{M::OpenCount,    M::CartCount,          M::OrderCount,    M::OrderSum,
                                    M::BuyoutCount,  M::BuyoutSum,          M::CancelCount,   M::CancelSum,
                                    M::AvgPrice,     M::AvgOrdersCountPerDay, M::AddToWishlist, M::AddToCartPercent,
                                    M::CartToOrderPercent, M::BuyoutPercent};
  // The last three metrics are the same as in the period lists, so for them the period dimension
  // is what tells a comparison row from the others.
  const std::vector<M> comparison_order{M::OpenCountDynamic,   M::CartCountDynamic,   M::OrderCountDynamic,
                                        M::OrderSumDynamic,    M::BuyoutCountDynamic, M::BuyoutSumDynamic,
                                        M::CancelCountDynamic, M::CancelSumDynamic,   M::AvgPriceDynamics,
                                        M::AvgOrdersCountPerDayDynamic, M::AddToWishlistDynamic, M::AddToCartPercent,
                                        M::CartToOrderPercent, M::BuyoutPercent};
  for (std::size_t i = 0; i < 42; ++i) {
    const AnalyticsData& row = rows[i];
    // Rows 0 to 13 are the selected period, 14 to 27 the past one and 28 to 41 the comparison.
    const char* period = i < 14 ? "selected" : i < 28 ? "past" : "comparison";
    EXPECT_EQ(row.metric, i < 28 ? period_order[i % 14] : comparison_order[i % 14]) << i;
    EXPECT_EQ(row.date, date);
    EXPECT_TRUE(row.additional_data.empty());
    // The brand was never set, yet its key is present with an empty value, so the rows have the
    // same set of dimensions.
    EXPECT_EQ(row.dimensions, (std::map<std::string, std::string>{{"nm_id", "123456"},
                                                                  {"brand", ""},
                                                                  {"vendor_code", "V-1"},
                                                                  {"subject_name", "Кроссовки"},
                                                                  {"subject_id", "-7"},
                                                                  {"period", period}}))
        << i;
  }
  // The positions follow from the lists above: 13 is BuyoutPercent of the selected period, 28 + 8
  // is AvgPriceDynamics and 28 + 11 is AddToCartPercent of the comparison.
  EXPECT_EQ(rows[0].value, 12.0);
  EXPECT_EQ(rows[14].value, 5.0);
  EXPECT_EQ(rows[13].value, 41.5);
  EXPECT_EQ(rows[28 + 8].value, -3.25);
  EXPECT_EQ(rows[28 + 11].value, 2.5);

  // An answer without the past period and the comparison gives the selected period alone.
  product.statistic.past.reset();
  product.statistic.comparison.reset();
  const auto selected_only = sales_funnel_to_analytics(product, date);
  ASSERT_EQ(selected_only.size(), 14u);
  EXPECT_EQ(selected_only.back().dimensions.at("period"), "selected");
}

}  // namespace
}  // namespace quillon::market::testing
