// The advertising spend history: the published answer, every answer its schema allows, and the
// reader's rules.

#include "market/records/advertising/ad_spend_item.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;

TEST(WBAdSpendItem, ThePublishedAnswerReads) {
  const auto entries = read_wb_ad_spend_items(testing::wb_fixture("advert/adv.v1.upd.json"));
  ASSERT_TRUE(entries.has_value()) << entries.error().text();
  ASSERT_EQ(entries->size(), 2u);
  // This time stays the text of the answer with its +03:00 offset; it is not converted to UTC.
  EXPECT_EQ((*entries)[0].updTime, "2023-07-31T12:12:54.060536+03:00");
  EXPECT_EQ((*entries)[0].updSum, 24.0);
  EXPECT_EQ((*entries)[0].campName, "лук лучок");
  // The second entry has no time, which reads as no value and does not fail the list.
  EXPECT_FALSE((*entries)[1].updTime.has_value());
  EXPECT_EQ((*entries)[1].updSum, 107.0);
  EXPECT_EQ((*entries)[1].advertStatus, 11);
}

TEST(WBAdSpendItem, EveryPublishedAnswerReads) {
  using testing::Variant;
  // Picks the field by the end of the path. Any path that does not end in advertType is answered
  // with advertStatus, so a case for another field needs its own branch here.
  const auto held_at = [](const std::vector<WBAdSpendItem>& entries, std::string_view path) {
    const WBAdSpendItem& entry = entries.at(0);
    return testing::held_text(path.ends_with("advertType") ? entry.advertType : entry.advertStatus);
  };
  // Each case names a place in the published answer, the change made there and the text that
  // held_at must then return.
  const testing::VariantCase cases[] = {
      {"0.advertType", Variant::largest_exact, testing::largest_exact_text},
      {"0.advertStatus", Variant::largest_exact, testing::largest_exact_text},
      {"0.advertStatus", Variant::absent, "none"},
  };
  testing::expect_each_variant_reads(testing::wb_fixture("advert/adv.v1.upd.json"), cases, read_wb_ad_spend_items,
                                     held_at);
}

TEST(WBAdSpendItem, EveryKeyMayBeAbsentAndIntegersAreReadExactly) {
  // An empty object gives an entry with no field set, equal to a default one.
  EXPECT_EQ(read_wb_ad_spend_items("[{}]").value(), std::vector<WBAdSpendItem>(1));
  WBAdSpendItem first_three;
  first_three.updNum = 1;
  first_three.updTime = "2024-05-01";
  first_three.updSum = 120.0;
  // The array form may stop early: three elements fill the first three fields and the others stay
  // unset. The whole number 120 is accepted for a floating-point field.
  EXPECT_EQ(read_wb_ad_spend_items(R"([[1,"2024-05-01",120]])").value(), std::vector{first_three});
  // Keys are matched with their case, so "updsum" is an unknown key and is skipped.
  EXPECT_EQ(read_wb_ad_spend_items(R"([{"updsum":5}])").value(), std::vector<WBAdSpendItem>(1));

  // The expected text "read" stands for success. 2147483648 is one more than a signed 32-bit
  // integer can hold, so the status must be held in a wider type. Eight nulls fill the eight
  // fields, and a ninth has no field left and gives "trailing characters".
  const Failure cases[] = {
      {R"([{"advertStatus":9}])", "read"},
      {R"([{"advertStatus":9.5}])", "invalid type: floating point `9.5`, expected i64"},
      {R"([{"advertStatus":2147483648}])", "read"},  // published without a bound
      {R"([{"campName":[]}])", "invalid type: sequence, expected a string"},
      {R"([{"updSum":"5"}])", "invalid type: string \"5\", expected f64"},
      {"[[null,null,null,null,null,null,null,null]]", "read"},
      {"[[null,null,null,null,null,null,null,null,null]]", "trailing characters"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(element_failure_of(read_wb_ad_spend_items(c.text)), c.error) << c.text;
}

}  // namespace
}  // namespace quillon::market
