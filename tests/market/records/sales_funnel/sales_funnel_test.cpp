/*
 * Checks how sales-funnel answers are read and how two pieces of a request are written. Many cases
 * start from one published fixture: helpers parse it into a value tree, take out a product or a
 * part of its statistic, change a key and turn the result back into text, which is then read as a
 * whole answer or as a single record. Tables compare the outcome, either the word read or the
 * failure message. A fault inside a product leaves that product out, while a fault in the envelope
 * fails the whole read.
 */
#include <chrono>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "market/records/sales_funnel/products.h"
#include "market/records/sales_funnel/statistics.h"
#include "tests/market/records/fixture_file.h"
#include "tests/market/records/published_variants.h"

namespace quillon::market {
namespace {

using namespace testing;

constexpr std::string_view answer_fixture = "analytics/api.analytics.v3.sales-funnel.products.json";

// text is owned because many cases are built at run time; message is a view and must point at
// something that outlives the table, such as a literal.
struct Case {
  std::string text;
  std::string_view message;  // "read" when it reads
};

template <class Record>
std::string outcome_of(std::string_view text) {
  const auto read = json::read<Record>(text, json::Use::answer_text);
  return read ? "read" : read.error().message;
}

// The answer's failure, else that of the first product it left out for not reading.
std::string answer_outcome(std::string_view text) {
  // An outcome of read therefore means that no product was left out, not merely that the envelope
  // was sound.
  const auto read = read_wb_sales_funnel_products(text);
  if (!read) return read.error().message;
  return read->data.products.left_out.empty() ? "read" : read->data.products.left_out.front().error.message;
}

json::Value published_answer() { return wb_fixture_value(std::string(answer_fixture)); }

json::Value& first_product(json::Value& answer) {
  // Gives a reference into answer, so a change through it shows in the answer, which must outlive
  // it.
  return array_of(object_of(object_of(answer)["data"])["products"]).at(0);
}

json::Value published_part(std::string_view part) {
  auto answer = published_answer();
  auto& product = object_of(first_product(answer));
  if (part == "product") return product["product"];
  // Any other part is a key of the statistic, such as selected. It is returned as a copy, since
  // the answer ends with this call.
  return object_of(product["statistic"])[std::string(part)];
}

// A published part with one key set to a raw value text (or removed when `value` is empty).
std::string part_with(std::string_view part, const std::string& key, std::string_view value) {
  auto object = published_part(part);
  object_of(object).erase(key);
  std::string text = text_of(object);
  if (value.empty()) return text;
  // Drops the closing brace and appends the pair as text: {"a":1} with key b and value 2 becomes
  // {"a":1,"b":2}. The value never passes through the tree, so a case can give a number too large
  // for i64 or bring a second key along. Another key must remain, or the object would begin with a
  // comma.
  return text.substr(0, text.size() - 1) + ",\"" + key + "\":" + std::string(value) + "}";
}

TEST(WBSalesFunnel, ThePublishedAnswerReads) {
  const auto answer = read_wb_sales_funnel_products(wb_fixture(std::string(answer_fixture)));
  ASSERT_TRUE(answer.has_value()) << answer.error().text();
  ASSERT_EQ(answer->data.products.size(), 1u);
  const auto& product = answer->data.products[0];
  EXPECT_EQ(product.product.nmId, 268913787);
  EXPECT_EQ(product.product.subjectName, "Кроссовки");
  EXPECT_EQ(product.product.feedbackRating, 4.0);
  ASSERT_EQ(product.product.tags.size(), 1u);
  EXPECT_EQ(product.product.tags[0].name, "Обувь");
  const auto& selected = product.statistic.selected;
  EXPECT_EQ(selected.period.start, "2023-06-01");
  EXPECT_EQ(selected.orderSum, 1262.0);
  EXPECT_EQ(selected.avgOrdersCountPerDay, 0.04);
  EXPECT_EQ(selected.localizationPercent, 46.0);
  ASSERT_TRUE(selected.wbClub.has_value());
  EXPECT_EQ(selected.wbClub->avgOrderCountPerDay, 0.04);
  EXPECT_EQ(selected.timeToReady->mins, 34);
  EXPECT_EQ(selected.conversions.buyoutPercent, 87.0);
  ASSERT_TRUE(product.statistic.comparison.has_value());
  EXPECT_EQ(product.statistic.comparison->avgPriceDynamic, -100.0);
  EXPECT_EQ(product.statistic.comparison->wbClubDynamic->orderCount, -100);
}

TEST(WBSalesFunnel, EveryPublishedAnswerReads) {
  // The past period and the comparison may be left out: none, then.
  const auto held_at = [](const WBSalesFunnelProductsResponse& answer, std::string_view) {
    // If the change got the product left out, at(0) would throw and fail the test, so each row
    // also shows that the product is kept.
    const WBSalesFunnelStatistics& statistic = answer.data.products.at(0).statistic;
    return std::string{statistic.past ? "past" : "no past"} + ", " +
           (statistic.comparison ? "comparison" : "no comparison");
  };
  const VariantCase cases[] = {
      {"data.products.0.statistic.past", Variant::absent, "no past, comparison"},
      {"data.products.0.statistic.comparison", Variant::absent, "past, no comparison"},
  };
  expect_each_variant_reads(wb_fixture(std::string(answer_fixture)), cases, read_wb_sales_funnel_products, held_at);
}

TEST(WBSalesFunnel, TheEnvelopeNeedsDataAndProducts) {
  const std::string valid = R"({"data":{"products":[]},"other":[{"x":1}]})";
  // data and products must be present and not null, while unknown keys and white space after the
  // answer are allowed. In the last case the brackets are, from the outside, the answer, its data
  // and an empty product list.
  const Case cases[] = {
      {valid, "read"},
      {valid + "\n ", "read"},
      {valid + "x", "trailing characters"},
      {"{}", "missing field `data`"},
      {R"({"data":null})", "invalid type: null, expected struct WBSalesFunnelProductsData"},
      {R"({"data":{}})", "missing field `products`"},
      {R"({"data":{"products":null}})", "invalid type: null, expected a sequence"},
      {R"({"data":{"products":{}}})", "invalid type: map, expected a sequence"},
      {"[]", "invalid length 0, expected struct WBSalesFunnelProductsResponse with 1 element"},
      {R"([[[]]])", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_outcome(c.text), c.message) << c.text;
  EXPECT_TRUE(read_wb_sales_funnel_products(valid)->data.products.empty());
}

TEST(WBSalesFunnel, AFaultInAProductLeavesThatProductOut) {
  auto answer = published_answer();
  // auto makes a copy here, so the null title set on it leaves the first product intact.
  auto second = first_product(answer);
  object_of(object_of(second)["product"])["title"] = nullptr;
  array_of(object_of(object_of(answer)["data"])["products"]).push_back(second);
  EXPECT_EQ(answer_outcome(text_of(answer)), "invalid type: null, expected a string");
  const auto read = read_wb_sales_funnel_products(text_of(answer));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->data.products.size(), 1u);
  // The path starts at the product, without data.products or an index before it.
  EXPECT_EQ(read->data.products.left_out.at(0).error.path, "product.title");

  auto without_stocks = published_answer();
  object_of(object_of(first_product(without_stocks))["product"]).erase("stocks");
  EXPECT_EQ(answer_outcome(text_of(without_stocks)), "missing field `stocks`");
}

TEST(WBSalesFunnel, EachRecordAcceptsOnlyItsOwnFormOfTheDailyOrdersKey) {
  auto selected = published_part("selected");
  auto club = object_of(selected)["wbClub"];
  object_of(club).erase("avgOrderCountPerDay");
  // The club gets the period's spelling, which is skipped as an unknown key, so the failure names
  // the club's own key as missing.
  object_of(club)["avgOrdersCountPerDay"] = 0.04;
  EXPECT_EQ(outcome_of<WBClub>(text_of(club)), "missing field `avgOrderCountPerDay`");

  auto period = published_part("selected");
  object_of(period).erase("avgOrdersCountPerDay");
  // The reverse swap. The published answer uses both spellings, so giving the two records one
  // common name would break its reading.
  object_of(period)["avgOrderCountPerDay"] = 0.04;
  EXPECT_EQ(outcome_of<WBSalesFunnelPeriodStats>(text_of(period)), "missing field `avgOrdersCountPerDay`");
}

TEST(WBSalesFunnel, PeriodFiguresFollowTheirTypes) {
  // openCount is a required i64: -3, the maximum and 12.0 read, while one above the maximum, text
  // and null fail. localizationPercent, timeToReady and wbClub may be null, but an object given
  // for one of the last two must be complete. The doubled wbClub comes from a value text that
  // brings a second key along. OpenCount is an unknown key, so its type does not matter, and the
  // period's start is not checked to be a date.
  const Case cases[] = {
      {part_with("selected", "openCount", "12"), "read"},
      {part_with("selected", "openCount", "-3"), "read"},
      {part_with("selected", "openCount", "9223372036854775807"), "read"},
      {part_with("selected", "openCount", "9223372036854775808"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {part_with("selected", "openCount", "12.0"), "read"},
      {part_with("selected", "openCount", R"("12")"), "invalid type: string \"12\", expected i64"},
      {part_with("selected", "openCount", "null"), "invalid type: null, expected i64"},
      {part_with("selected", "orderSum", "12"), "read"},
      {part_with("selected", "localizationPercent", R"("46")"), "invalid type: string \"46\", expected f64"},
      {part_with("selected", "localizationPercent", "null"), "read"},
      {part_with("selected", "timeToReady", "null"), "read"},
      {part_with("selected", "timeToReady", ""), "read"},
      {part_with("selected", "timeToReady", "{}"), "missing field `days`"},
      {part_with("selected", "wbClub", "{}"), "missing field `orderCount`"},
      {part_with("selected", "wbClub", "null,\"wbClub\":null"), "read"},
      {part_with("selected", "OpenCount", "\"x\""), "read"},
      {R"({"Period":1,"x":{}})", "missing field `period`"},
      {part_with("selected", "period", R"({"start":"никогда","end":"2024-03-01"})"), "read"},
      {part_with("selected", "period", R"({"start":1,"end":"2024-03-01"})"),
       "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of<WBSalesFunnelPeriodStats>(c.text), c.message) << c.text;

  const auto none = json::read<WBSalesFunnelPeriodStats>(part_with("selected", "timeToReady", "null"),
                                                          json::Use::answer_text);
  EXPECT_FALSE(none->timeToReady.has_value());
  const auto twelve = json::read<WBSalesFunnelPeriodStats>(part_with("selected", "orderSum", "12"),
                                                            json::Use::answer_text);
  EXPECT_EQ(twelve->orderSum, 12.0);
}

TEST(WBSalesFunnel, ArrayFormsNeedEveryElement) {
  // Too few elements give the length found and the length needed. A fourth is reported as trailing
  // characters, since the record is complete after the third.
  const Case cases[] = {
      {"[1,2]", "invalid length 2, expected struct WBConversionsV3 with 3 elements"},
      {"[1,2,3]", "read"},
      {"[1,2,3,4]", "trailing characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of<WBConversionsV3>(c.text), c.message) << c.text;
  const auto conversions = json::read<WBConversionsV3>("[1,2,3]", json::Use::answer_text).value();
  EXPECT_EQ(conversions.addToCartPercent, 1.0);
  EXPECT_EQ(conversions.cartToOrderPercent, 2.0);
  EXPECT_EQ(conversions.buyoutPercent, 3.0);

  // Nine elements, with nulls in two positions that allow them. Adding [0,0,0] as the tenth makes
  // the record whole, so a nested record takes the array form too.
  const std::string nine = R"([5,"t","v","b",1,"s",[],null,null])";
  EXPECT_EQ(outcome_of<WBProductDetails>(nine), "invalid length 9, expected struct WBProductDetails with 10 elements");
  EXPECT_EQ(outcome_of<WBProductDetails>(R"([5,"t","v","b",1,"s",[],null,null,[0,0,0]])"), "read");
  // The optional fields of a period still need their elements.
  EXPECT_EQ(outcome_of<WBSalesFunnelPeriodStats>(R"([["a","b"],1,2,3,4,5,6,7,8,9,10,11,12,null,null,null])"),
            "invalid length 16, expected struct WBSalesFunnelPeriodStats with 17 elements");

  auto answer = published_answer();
  auto& product = first_product(answer);
  // The forms can be mixed: the product itself is an array here, and its two elements stay
  // objects.
  const std::string pair = "[" + text_of(object_of(product)["product"]) + "," + text_of(object_of(product)["statistic"]) + "]";
  EXPECT_EQ(outcome_of<WBSalesFunnelProduct>(pair), "read");
}

TEST(WBSalesFunnel, ProductDetailsFollowTheirTypes) {
  // balanceSum is an integer, so 1500 and 1500.0 read and 1500.5 does not, whereas productRating
  // is an optional double that takes 5, null or no key. tags may not be null and a tag needs its
  // name. A negative nmId is not refused.
  const Case cases[] = {
      {part_with("product", "productRating", "5"), "read"},
      {part_with("product", "productRating", "null"), "read"},
      {part_with("product", "productRating", ""), "read"},
      {part_with("product", "productRating", R"("4.7")"), "invalid type: string \"4.7\", expected f64"},
      {part_with("product", "stocks", R"({"wb":0,"mp":0,"balanceSum":1500})"), "read"},
      {part_with("product", "stocks", R"({"wb":0,"mp":0,"balanceSum":1500.5})"),
       "invalid type: floating point `1500.5`, expected i64"},
      {part_with("product", "stocks", R"({"wb":0,"mp":0,"balanceSum":1500.0})"),
       "read"},
      {part_with("product", "tags", "null"), "invalid type: null, expected a sequence"},
      {part_with("product", "tags", R"([{"id":1}])"), "missing field `name`"},
      {part_with("product", "nmId", R"("5")"), "invalid type: string \"5\", expected i64"},
      {part_with("product", "nmId", "-5"), "read"},
      {part_with("product", "BrandName", R"("x")"), "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of<WBProductDetails>(c.text), c.message) << c.text;

  auto only_other_case = published_part("product");
  // The last case above kept brandName beside BrandName; here the other spelling stands alone, and
  // the required key is missing.
  object_of(only_other_case).erase("brandName");
  object_of(only_other_case)["BrandName"] = "Demix";
  EXPECT_EQ(outcome_of<WBProductDetails>(text_of(only_other_case)), "missing field `brandName`");
  EXPECT_EQ(json::read<WBProductDetails>(part_with("product", "productRating", "5"), json::Use::answer_text)
                ->productRating,
            5.0);
}

TEST(WBSalesFunnel, RequestPiecesAreWrittenCompactly) {
  EXPECT_EQ(json::write(WBSalesFunnelOrderBy{"openCard", "desc"}).value(), R"({"field":"openCard","mode":"desc"})");
  using namespace std::chrono;
  // One day serves as both ends, and both are written as 2025-03-12: the end is not moved to the
  // day after.
  const time::CalendarDay day = sys_days{2025y / 3 / 12};
  EXPECT_EQ(json::write(wb_period_dates(day, day)).value(), R"({"start":"2025-03-12","end":"2025-03-12"})");
}

}  // namespace
}  // namespace quillon::market
