// Deductions: the three readers of one answer, every answer the published schema allows, the array form whose length error names the missing
// member's position, and the exact expectation texts.

#include "market/records/compliance/deduction.h"

#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;

// An array form of `count` values: the required ones where they belong, null elsewhere, and a photo
// list as the fifteenth.
std::string array_of(int count) {
  std::string values;
  for (int i = 0; i < count; ++i) {
    // Positions count from 0: the day at 0, the product at 1, the sum at 12 and the photo list at
    // 14. The photo list refuses null, so it needs `[]`. For example, array_of(3) gives
    // `["2024-05-01",7,null]`.
    const char* value = i == 0 ? R"("2024-05-01")" : i == 1 ? "7" : i == 12 ? "100" : i == 14 ? "[]" : "null";
    values += (i == 0 ? "" : ",") + std::string(value);
  }
  return "[" + values + "]";
}

TEST(WBDeduction, EveryPublishedAnswerReads) {
  using testing::Variant;
  // Gives the text of the member that the path names, for comparison with the third column below.
  // Paths that do not end in `bonusSumm` are taken to mean `oldShkId`, so a case for another
  // member needs its own branch here.
  const auto held_at = [](const WBDeductionsResponse& answer, std::string_view path) {
    const WBDeduction& deduction = answer.data.reports.at(0);
    if (path.ends_with("bonusSumm")) return fmt::format("{}", deduction.bonusSumm);
    return testing::held_text(deduction.oldShkId);
  };
  // The two members differ when absent: the sum is a plain number and falls back to 0, while
  // `oldShkId` is optional and shows as "none".
  const testing::VariantCase cases[] = {
      {"data.reports.0.bonusSumm", Variant::absent, "0"},
      {"data.reports.0.bonusSumm", Variant::fractional, "248"},
      {"data.reports.0.bonusSumm", Variant::largest_exact, testing::largest_exact_text},
      {"data.reports.0.oldShkId", Variant::absent, "none"},
      {"data.reports.0.oldShkId", Variant::largest_exact, testing::largest_exact_text},
  };
  testing::expect_each_variant_reads(testing::wb_fixture("analytics/api.analytics.v1.deductions.json"), cases,
                                     read_wb_deductions_response, held_at);
}

TEST(WBDeduction, NoMemberMustCome) {
  const auto read = read_wb_deduction(R"({"dtBonus":"2024-05-01T10:00:00Z","nmId":544454,"bonusSumm":100})");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  WBDeduction expected;
  expected.dtBonus = "2024-05-01T10:00:00Z";
  expected.nmId = 544454;
  expected.bonusSumm = 100.0;
  EXPECT_EQ(*read, expected);  // the eleven optional members none, the photo list empty
  // The store leaves out a deduction without its product or day; the reader keeps it.
  const auto bare = read_wb_deduction(R"({"bonusSumm":1})");
  ASSERT_TRUE(bare.has_value()) << bare.error().text();
  // A missing product and a missing day look different to a caller: the product is nullopt, the
  // day an empty string.
  EXPECT_EQ(bare->nmId, std::nullopt);
  EXPECT_EQ(bare->dtBonus, "");
}

TEST(WBDeduction, ObjectFormRules) {
  // Optional members such as `nmId` and `oldShkId` take null like an absent key, while `dtBonus`
  // and `photoUrls` may be absent but refuse null. Numbers and strings are not converted into each
  // other: "100" is no sum and 54532562 is no `oldSku`. Unknown keys are skipped whatever they
  // hold, nested lists and objects included. The failure quotes the number's value and not its
  // spelling, so 1e-3 appears as 0.001.
  const Failure cases[] = {
      {R"({"dtBonus":"d","nmID":1,"bonusSumm":1})", "read"},  // `nmID` is another key: no product
      {R"({"bonusSumm":1})", "read"},
      {R"({"dtBonus":"d","nmId":null,"bonusSumm":1})", "read"},
      {R"({"dtBonus":null,"nmId":1})", "invalid type: null, expected a string"},
      {R"({"dtBonus":"d","nmId":1})", "read"},  // the published answer may leave the sum out
      {R"({"dtBonus":"d","nmId":123.5,"bonusSumm":1})", "invalid type: floating point `123.5`, expected i64"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":"100"})", "invalid type: string \"100\", expected f64"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,"oldShkId":null})", "read"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,"oldShkId":"26624352356"})",
       "invalid type: string \"26624352356\", expected i64"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,"newShkId":1e-3})", "invalid type: floating point `0.001`, expected i64"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,"oldSku":54532562})", "invalid type: integer `54532562`, expected a string"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,"photoUrls":null})", "invalid type: null, expected a sequence"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,"photoUrls":[null]})", "invalid type: null, expected a string"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,"x":{"a":[{}]},"y":[[1]]})", "read"},
      {R"({"dtBonus":"d","nmId":1,"bonusSumm":1,})", "trailing comma"},
      {"null", "invalid type: null, expected struct WBDeduction"},
      {R"("d")", "invalid type: string \"d\", expected struct WBDeduction"},
  };
  for (const Failure& c : cases) {
    EXPECT_EQ(failure_of(read_wb_deduction(c.text)), c.error) << c.text;
  }
}

TEST(WBDeduction, TheArrayFormMayStopAnywhere) {
  // The array may stop anywhere; the sum left off is 0.
  EXPECT_EQ(read_wb_deduction("[]").value(), WBDeduction{});
  // One value fills just the day, so the product stays none.
  EXPECT_EQ(read_wb_deduction(R"(["d"])").value().nmId, std::nullopt);
  // Starts at 2, the first length that includes the product, and ends at 15, the full record.
  for (int count = 2; count <= 15; ++count) {
    const auto read = read_wb_deduction(array_of(count));
    ASSERT_TRUE(read.has_value()) << count << ": " << read.error().text();
    // The sum sits at position 12, so it takes 13 values to reach it: array_of(12) reads as 0.0
    // and array_of(13) as 100.0.
    EXPECT_EQ(read->bonusSumm, count > 12 ? 100.0 : 0.0) << count;
    // Empty in both situations: up to 14 values the list is left off, at 15 it is given as `[]`.
    EXPECT_EQ(read->photoUrls, std::vector<std::string>{});
  }
  // A sixteenth value has no member to go to, so the reader expects the closing bracket and
  // reports what follows as trailing.
  EXPECT_EQ(failure_of(read_wb_deduction(array_of(16))), "trailing characters");
}

TEST(WBDeduction, TheEnvelopeReaders) {
  // Unlike a deduction, the outer answer may not stop early in its array form: it needs its one
  // element.
  EXPECT_EQ(failure_of(read_wb_deductions_response("[]")),
            "invalid length 0, expected struct WBDeductionsResponse with 1 element");
  EXPECT_EQ(failure_of(read_wb_deductions_response("5")), "invalid type: integer `5`, expected struct WBDeductionsResponse");
  EXPECT_EQ(failure_of(read_wb_deductions_data("null")), "invalid type: null, expected struct WBDeductionsData");

  // The data inside is more lenient: an empty array reads as no reports and a total of 0.
  const auto empty = read_wb_deductions_response(R"({"data":[]})");
  ASSERT_TRUE(empty.has_value()) << empty.error().text();
  EXPECT_TRUE(empty->data.reports.empty());
  EXPECT_EQ(empty->data.total, 0);

  // Array forms at three depths: the data holds a list of reports and a total, and the one report
  // is itself an array. Thirteen values are the fewest that carry the sum. The total of 3 is kept
  // as given and is not checked against the single report.
  const auto data = read_wb_deductions_data("[[" + array_of(13) + "],3]");
  ASSERT_TRUE(data.has_value()) << data.error().text();
  EXPECT_EQ(data->reports.size(), 1u);
  EXPECT_EQ(data->total, 3);
}

}  // namespace
}  // namespace quillon::market
