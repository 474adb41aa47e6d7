// One measurement penalty inside an answer page: required and optional keys, strict numbers and
// flags, unknown and repeated keys.

#include "market/records/compliance/measurement_penalty.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;

// The four required keys; a case adds its own keys after them.
constexpr std::string_view required_keys = R"("dimId":5,"nmId":7,"dtBonus":"2024-05-01","penaltyAmount":1)";

// Wraps one penalty text in the smallest page around it, so each case runs through the public page
// reader and not through a reader of the record alone.
std::expected<WBMeasurementPenaltiesResponse, json::ReadError> page_of(std::string_view penalty) {
  return read_wb_measurement_penalties_response(R"({"data":{"reports":[)" + std::string(penalty) + "]}}");
}

// `extra` is pasted straight behind the last required key, so it must be empty or begin with a
// comma; `,"width":12.5` gives an object of five keys.
std::string with_required(std::string_view extra) {
  return "{" + std::string(required_keys) + std::string(extra) + "}";
}

// A null is accepted where the field may hold none, such as `width` or `isValid`. `photoUrls` and
// `penaltyAmount` have a default only when their key is left out, so a null there fails.
TEST(WBMeasurementPenalty, RequiredOptionalAndStrictValues) {
  // Each case pairs a text with "read" or the reader's exact message. The two large widths mark
  // the integer range: 3000000000 is past 32 bits and still reads, while 9223372036854775808 is
  // 2^63, one above the largest i64, and fails.
  const Failure cases[] = {
      {with_required(""), "read"},
      {with_required(R"(,"subject":null,"prcOver":null,"width":null,"isValid":null,"reversalAmount":null)"),
       "read"},
      {with_required(R"(,"photoUrls":null)"), "invalid type: null, expected a sequence"},
      {with_required(R"(,"photoUrls":["a",null])"), "invalid type: null, expected a string"},
      {with_required(R"(,"width":12.5)"), "invalid type: floating point `12.5`, expected i64"},
      {with_required(R"(,"width":3000000000)"), "read"},  // published without a bound
      {with_required(R"(,"width":9223372036854775808)"), "invalid value: integer `9223372036854775808`, expected i64"},
      {with_required(R"(,"heightSup":-2147483648)"), "read"},
      {with_required(R"(,"isValid":1)"), "invalid type: integer `1`, expected a boolean"},
      {with_required(R"(,"subjectName":"Костюмы","extra":{"a":[1,{"b":null}]},"list":[[]])"), "read"},
      {R"({"dimId":5,"nmId":7,"dtBonus":20240501,"penaltyAmount":1})", "invalid type: integer `20240501`, expected a string"},
      // The published schema requires no key; the store leaves out a penalty without its id or day.
      {R"({"nmId":7,"dtBonus":"d","penaltyAmount":1})", "read"},
      {R"({"dimId":null,"nmId":7,"dtBonus":"d","penaltyAmount":1})", "read"},
      {R"({"dimId":5,"dtBonus":"d","penaltyAmount":1})", "read"},
      {R"({"dimId":5,"nmId":7,"penaltyAmount":1})", "read"},
      {R"({"dimId":5,"nmId":7,"dtBonus":"d"})", "read"},
      {"{}", "read"},
      {R"({"dimId":5,"nmId":7,"dtBonus":"d","penaltyAmount":null})", "invalid type: null, expected f64"},
  };
  // A penalty that does not read is left out of its page.
  for (const Failure& c : cases) {
    // A faulty penalty does not fail its page, so the helper also gets a way to reach the list
    // that records what was left out. The lambda returns a reference to hand over that list
    // without a copy.
    EXPECT_EQ(element_failure_of(page_of(c.text),
                                 [](const WBMeasurementPenaltiesResponse& page) -> const auto& { return page.data.reports; }),
              c.error)
        << c.text;
  }
}

TEST(WBMeasurementPenalty, ValuesAreKeptAsReceived) {
  const auto read = page_of(
      R"({"dimId":98151405,"nmId":9234567890,"subject":"Костюмы","prcOver":130.71,"volume":6.47,"width":7,)"
      R"("length":28,"height":33,"volumeSup":4.95,"widthSup":30,"lengthSup":33,"heightSup":5,)"
      R"("photoUrls":["https://x/1.webp","https://x/2.webp"],"dtBonus":"2025-06-02T00:00:00Z","isValid":true,)"
      R"("isValidDt":"2025-05-29T13:35:57Z","reversalAmount":0,"penaltyAmount":500})");
  // The streamed text is evaluated only when the assertion fails, so `error()` is not asked of a
  // page that was read.
  ASSERT_TRUE(read.has_value()) << read.error().text();
  const WBMeasurementPenalty& penalty = read->data.reports.at(0);
  EXPECT_EQ(penalty.penaltyAmount, 500.0);
  EXPECT_EQ(penalty.reversalAmount, 0.0);
  EXPECT_EQ(penalty.width, 7);
  EXPECT_EQ(penalty.isValid, true);
  // The JSON key is `subject` although the field is `subjectName`; a key spelled `subjectName`
  // counts as unknown and is skipped.
  EXPECT_EQ(penalty.subjectName, "Костюмы");
  EXPECT_EQ(penalty.dtBonus, "2025-06-02T00:00:00Z");
  EXPECT_EQ(penalty.photoUrls, (std::vector<std::string>{"https://x/1.webp", "https://x/2.webp"}));

  const auto bare = page_of(with_required(""));
  ASSERT_TRUE(bare.has_value());
  // A left-out list reads as an empty list, while a left-out optional reads as none.
  EXPECT_EQ(bare->data.reports.at(0).photoUrls, std::vector<std::string>{});
  EXPECT_EQ(bare->data.reports.at(0).subjectName, std::nullopt);

  // Left out, the id is none, the product 0, the day empty and the charge 0.
  const auto empty = page_of("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->data.reports.at(0), WBMeasurementPenalty{});
  EXPECT_EQ(empty->data.reports.at(0).dimId, std::nullopt);
}

TEST(WBMeasurementPenalty, OneBadPenaltyIsLeftOutOfThePageWithItsIdAndField) {
  // Both penalties carry the same required keys, so the width 1.5 alone decides which one is
  // dropped.
  const auto page = read_wb_measurement_penalties_response(
      "{\"data\":{\"reports\":[\n" + with_required("") + ",\n" + with_required(R"(,"width":1.5)") + "]}}");
  ASSERT_TRUE(page.has_value()) << page.error().text();
  ASSERT_EQ(page->data.reports.size(), 1u);
  // Checked with ASSERT because `front()` below needs an entry to refer to.
  ASSERT_EQ(page->data.reports.left_out.size(), 1u);
  const json::LeftOutElement& left_out = page->data.reports.left_out.front();
  // The index is the place in the received array, counted from 0, not in the kept records: the
  // second element gives 1 although one record remains. The key is `dimId` as text.
  EXPECT_EQ(left_out.index, 1u);
  EXPECT_EQ(left_out.key, "5");
  EXPECT_EQ(left_out.error.path, "width");
  EXPECT_EQ(left_out.error.message, "invalid type: floating point `1.5`, expected i64");
}

}  // namespace
}  // namespace quillon::market
