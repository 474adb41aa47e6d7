// The goods-labelling and anti-fraud answers, every answer their published schemas allow, and their
// single-value readers.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/goods_labeling.h"
#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market::testing {
namespace {

// A fine that does not read is left out of its answer.
std::string labeling_failure(const std::string& items) {
  // `items` is pasted as raw JSON into the report list, so a case can give an object or an array
  // form. The lambda tells element_failure_of which list of the answer to look at; its `const
  // auto&` return type hands back a reference into the answer instead of a copy.
  return element_failure_of(deserialize_wb_goods_labeling_response(R"({"report":[)" + items + "]}"),
                            [](const WBGoodsLabelingResponse& answer) -> const auto& { return answer.report; });
}

TEST(WBGoodsLabeling, FixtureReads) {
  const auto answer = deserialize_wb_goods_labeling_response(wb_fixture("analytics/api.v1.analytics.goods-labeling.json"));
  ASSERT_TRUE(answer.has_value()) << answer.error().text();
  ASSERT_EQ(answer->report.size(), 1u);
  const WBGoodsLabelingItem& item = answer->report[0];
  EXPECT_EQ(item.amount, 1500.0);
  EXPECT_EQ(item.nmID, 49434732);
  // This value is above 4294967295, so the member needs more than 32 bits.
  EXPECT_EQ(item.shkID, 17346434621);
  EXPECT_EQ(item.photoUrls.size(), 2u);
}

TEST(WBGoodsLabeling, EveryPublishedAnswerReads) {
  // Turns the member named by the path into text. The amount is a plain double, while `shkID` is
  // optional and goes through held_text, which gives "none" when it is empty.
  const auto held_at = [](const WBGoodsLabelingResponse& answer, std::string_view path) {
    const WBGoodsLabelingItem& item = answer.report.at(0);
    if (path.ends_with("amount")) return fmt::format("{}", item.amount);
    return held_text(item.shkID);
  };
  // Each row names a path into the fixture, the change made there and the text the member must
  // then hold. An absent amount reads as 0, but an absent `shkID` stays none, so the two cannot
  // share an expectation.
  const VariantCase cases[] = {
      {"report.0.amount", Variant::absent, "0"},
      {"report.0.amount", Variant::fractional, "1500.5"},
      {"report.0.shkID", Variant::absent, "none"},
      {"report.0.shkID", Variant::largest_exact, largest_exact_text},
  };
  expect_each_variant_reads(wb_fixture("analytics/api.v1.analytics.goods-labeling.json"), cases,
                            deserialize_wb_goods_labeling_response, held_at);
}

TEST(WBAntifraud, EveryPublishedAnswerReads) {
  // The path is left unnamed because both cases below concern the sum; a case for another member
  // would need a branch on it.
  const auto held_at = [](const WBAntifraudResponse& answer, std::string_view) {
    return fmt::format("{}", answer.details.at(0).sum);
  };
  const VariantCase cases[] = {
      {"details.0.sum", Variant::absent, "0"},
      {"details.0.sum", Variant::largest_exact, largest_exact_text},
  };
  expect_each_variant_reads(wb_fixture("analytics/api.v1.analytics.antifraud-details.json"), cases,
                            deserialize_wb_antifraud_response, held_at);
}

TEST(WBGoodsLabeling, ItemRules) {
  // `failure` is compared as a prefix, and "read" means that the item was accepted. The array form
  // has seven positions: amount, date, incomeId, nmID, shkID, sku, photoUrls. It may stop early,
  // as `[1]` shows, but an eighth value is trailing. 9223372036854775808 is one more than the
  // largest 64-bit signed integer, so it fails as a bad value and not as a wrong type.
  const struct {
    const char* items;
    const char* failure;
  } cases[] = {
      {R"({"amount":1,"date":"d","nmID":1})", "read"},
      {R"({"amount":1,"date":"d","nmID":1,"incomeId":null,"shkID":null,"sku":null,"photoUrls":[]})", "read"},
      {R"({"amount":1,"date":"d","nmId":1})", "read"},  // `nmId` is another key: no product
      {R"({"date":"d","nmID":1})", "read"},  // the published answer may leave the fine out
      {R"({"date":"d"})", "read"},
      {R"({})", "read"},  // the store leaves out an item without its product or day
      {R"({"amount":1,"date":null,"nmID":1})", "invalid type: null, expected a string"},
      {R"({"amount":1,"date":"d","nmID":1,"photoUrls":null})", "invalid type: null, expected a sequence"},
      {R"({"amount":1,"date":"d","nmID":1,"photoUrls":["a",1]})", "invalid type: integer `1`, expected a string"},
      {R"({"amount":1,"date":"d","nmID":123.25})", "invalid type: floating point `123.25`, expected i64"},
      {R"({"amount":1,"date":"d","nmID":"1"})", "invalid type: string \"1\", expected i64"},
      {R"({"amount":1,"date":"d","nmID":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"amount":1,"date":"d","nmID":1,"incomeId":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"([1,"d",null,5])", "read"},
      {R"([1,"d",null,5,6,"s",["p"]])", "read"},
      {R"([1])", "read"},
      {R"([1,"d",null,5,6,"s",[],8])", "trailing characters"},
  };
  for (const auto& c : cases) {
    const std::string failure = labeling_failure(c.items);
    // The item and the full failure are printed because the loop gives no other hint of which case
    // went wrong.
    EXPECT_TRUE(failure.starts_with(c.failure)) << c.items << ": " << failure;
  }
}

TEST(WBAntifraud, OrderRulesAndAnswerForms) {
  const auto fixture = deserialize_wb_antifraud_response(wb_fixture("analytics/api.v1.analytics.antifraud-details.json"));
  ASSERT_TRUE(fixture.has_value()) << fixture.error().text();
  // Shows that the optional currency is filled when the answer carries it; the array case below
  // passes null in its place.
  EXPECT_EQ(fixture->details.at(0).currency, "RUB");
  // The answer itself may be an object or an array, and both may be empty. Whitespace after the
  // closing brace is accepted, other text is not. In an order's array form the positions are nmID,
  // sum, currency, dateFrom, dateTo, so `[1]` gives just the product.
  const struct {
    const char* answer;
    const char* failure;
  } cases[] = {
      {"{}", "read"},
      {R"({"details":[],"other":{"x":[1]}})", "read"},
      {"[]", "read"},
      {"{}  \r\n\t", "read"},
      {"{} x", "trailing characters"},
      {R"({"details":[{"nmID":1,"dateFrom":"a","dateTo":"b"}]})", "read"},  // the sum may be left out
      {R"({"details":[{"nmID":1,"dateFrom":"a"}]})", "read"},  // the week's end may be left out
      {R"({"details":[{"sum":1}]})", "read"},  // the store leaves out an order without its product or week
      {R"({"details":[[1]]})", "read"},
      {R"({"details":[{"nmID":1,"sum":"1","dateFrom":"a","dateTo":"b"}]})", "invalid type: string \"1\", expected f64"},
      {R"({"details":[[1,2.5,null,"a","b"]]})", "read"},
  };
  for (const auto& c : cases) {
    // An order that does not read is left out of its answer.
    const std::string failure =
        element_failure_of(deserialize_wb_antifraud_response(c.answer),
                           [](const WBAntifraudResponse& answer) -> const auto& { return answer.details; });
    EXPECT_TRUE(failure.starts_with(c.failure)) << c.answer << ": " << failure;
  }
}

TEST(ComplianceSingleValues, ALabellingItemOrAnOrderAlone) {
  // Read alone, a record has no list to be left out of, so a failure comes back as the error
  // itself and failure_of is used instead of element_failure_of. Missing members follow the same
  // defaults as inside an answer.
  EXPECT_EQ(deserialize_wb_goods_labeling_item(R"({"date":"d","shkID":1})").value().nmID, std::nullopt);
  EXPECT_EQ(deserialize_wb_antifraud_order(R"({"nmID":1,"dateFrom":"a"})").value().dateTo, "");
  EXPECT_EQ(failure_of(deserialize_wb_goods_labeling_item(R"({"amount":1,"date":"d","nmID":9223372036854775808})")),
            "invalid value: integer `9223372036854775808`, expected i64");
  // An integer is accepted for the amount, which is a double: 150 is held as 150.0.
  EXPECT_EQ(deserialize_wb_goods_labeling_item("[150]").value().amount, 150.0);
  EXPECT_EQ(failure_of(deserialize_wb_goods_labeling_item(R"([1,"d",null,5,6,"s",[],8])")), "trailing characters");
  EXPECT_EQ(failure_of(deserialize_wb_antifraud_order("null")), "invalid type: null, expected struct WBAntifraudOrder");

  // Four values reach as far as the product: 3 is the `incomeId` and 7 the `nmID`. The members
  // after them keep their defaults, two nones and an empty photo list.
  const auto four = deserialize_wb_goods_labeling_item(R"([150,"2024-05-01",3,7])");
  ASSERT_TRUE(four.has_value()) << four.error().text();
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(*four, (WBGoodsLabelingItem{150.0, "2024-05-01", 3, 7, std::nullopt, std::nullopt, {}}));

  // Members may come in any order, and the unknown `x` is skipped; the comparison below shows that
  // each value still lands in its own member.
  const auto order = deserialize_wb_antifraud_order(R"({"dateTo":"b","sum":10,"nmID":12,"dateFrom":"a","x":[]})");
  ASSERT_TRUE(order.has_value()) << order.error().text();
  EXPECT_EQ(*order, (WBAntifraudOrder{12, 10.0, std::nullopt, "a", "b"}));
}

}  // namespace
}  // namespace quillon::market::testing
