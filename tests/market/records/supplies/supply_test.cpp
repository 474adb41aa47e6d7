// The supplies list pages, stored as "wb_supplies", and the filter body.

#include "market/records/supplies/supply.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;
using testing::failure_of;

TEST(WBSupply, EveryKeyMayBeAbsentAndTheCodesThenReadZero) {
  const auto empty = read_wb_supplies("[{}]");
  ASSERT_TRUE(empty.has_value());
  // Writing is not the mirror of reading here: every key is written, in field order, with null for
  // a value that is not there and 0 for the two codes.
  EXPECT_EQ(write_wb_supplies(*empty),
            R"([{"phone":null,"supplyID":null,"preorderID":null,"createDate":null,"supplyDate":null,)"
            R"("factDate":null,"updatedDate":null,"statusID":0,"boxTypeID":0,"isBoxOnPallet":null}])");

  WBSupply numbered;
  numbered.supplyID = 42;
  // In the positional form supplyID is the second place, so a null must stand before the 42 for
  // phone.
  EXPECT_EQ(read_wb_supplies("[[null,42]]").value(), std::vector{numbered});
  // Keys match by exact case: "supplyId" is not supplyID, so its 7 is dropped along with the
  // unknown warehouseID, and one default record remains.
  EXPECT_EQ(read_wb_supplies(R"([{"supplyId":7,"warehouseID":3}])").value(), std::vector<WBSupply>(1));
  // An empty inner array is still one supply with all defaults; only an empty outer array gives no
  // supplies.
  EXPECT_EQ(read_wb_supplies("[[]]").value(), std::vector<WBSupply>(1));
  EXPECT_EQ(read_wb_supplies("[]").value(), std::vector<WBSupply>{});
}

TEST(WBSupply, TheCodesAreSigned64BitIntegersAndRefuseNull) {
  const Failure cases[] = {
      {R"([{"statusID":null}])", "invalid type: null, expected i64"},
      {R"([{"statusID":5.5}])", "invalid type: floating point `5.5`, expected i64"},
      {R"([{"statusID":2147483648}])", "read"},  // published without a bound
      {R"([{"boxTypeID":"1"}])", "invalid type: string \"1\", expected i64"},
      {R"([{"supplyID":1e3}])", "read"},
      {R"([{"supplyID":1,"supplyID":1}])", "read"},
      {R"([{"isBoxOnPallet":"true"}])", "invalid type: string \"true\", expected a boolean"},
      {R"([[null,null,null,null,null,null,null,0,0,null,null]])", "trailing characters"},
      {R"([[null,null,null,null,null,null,null,0,0,null]])", "read"},
      {R"({})", "invalid type: map, expected a sequence"},
      {R"(["x"])", "invalid type: string \"x\", expected struct WBSupply"},
  };
  // The same helper serves the rows where one element fails and the row where the whole text is no
  // list. Ten positional values fill a supply, and the eleventh is "trailing characters".
  for (const auto& c : cases) EXPECT_EQ(element_failure_of(read_wb_supplies(c.text)), c.error) << c.text;
  EXPECT_EQ(read_wb_supplies(R"([{"statusID":-1}])").value().front().statusID, -1);
  // An exponent is accepted where the value is whole, so 1e3 reads as 1000, while 5.5 above is
  // refused.
  EXPECT_EQ(read_wb_supplies(R"([{"supplyID":1e3}])").value().front().supplyID, std::optional<std::int64_t>{1000});
  // For a repeated key the last value wins.
  EXPECT_EQ(read_wb_supplies(R"([{"supplyID":1,"supplyID":2}])").value().front().supplyID, std::optional<std::int64_t>{2});
}

TEST(WBSupply, ThePublishedPageIsStoredAndReadBackEqual) {
  const auto page = read_wb_supplies(testing::wb_fixture("supplies/api.v1.supplies.json"));
  ASSERT_TRUE(page.has_value()) << page.error().text();
  ASSERT_EQ(page->size(), 3u);
  // Only the first supply is written, to pin the exact stored text; the round trip below covers
  // the other two.
  EXPECT_EQ(write_wb_supplies({page->front()}),
            R"([{"phone":"+7 916 *** 44 44","supplyID":null,"preorderID":34597755,)"
            R"("createDate":"2024-12-29T16:58:26+03:00","supplyDate":null,"factDate":null,"updatedDate":null,)"
            R"("statusID":1,"boxTypeID":0,"isBoxOnPallet":null}])");
  EXPECT_EQ((*page)[2].statusID, 6);

  // Sets one flag by hand so that the round trip carries a true and not just nulls.
  auto with_pallet = *page;
  with_pallet[1].isBoxOnPallet = true;
  const auto stored = read_stored_wb_supplies(write_wb_supplies(with_pallet));
  ASSERT_TRUE(stored.has_value()) << stored.error().text();
  EXPECT_EQ(*stored, with_pallet);
  // The byte C3 opens a two-byte UTF-8 sequence, but the closing quote follows it, so the text is
  // malformed and the whole stored list is refused.
  EXPECT_EQ(failure_of(read_stored_wb_supplies("[{\"phone\":\"\xC3\"}]")), "invalid unicode code point");
}

// An empty list must drop its key altogether, not write it as [], so a filter with neither list is
// the bare object "{}".
TEST(SuppliesFilter, EachListIsWrittenOnlyWhenItHoldsSomething) {
  const SuppliesDateFilter window{"2024-01-01", "2024-03-31", "factDate"};
  EXPECT_EQ(write_supplies_filter({{window}, {5, 6}}),
            R"({"dates":[{"from":"2024-01-01","till":"2024-03-31","type":"factDate"}],"statusIDs":[5,6]})");
  EXPECT_EQ(write_supplies_filter({{window}, {}}),
            R"({"dates":[{"from":"2024-01-01","till":"2024-03-31","type":"factDate"}]})");
  EXPECT_EQ(write_supplies_filter({{}, {5, 6}}), R"({"statusIDs":[5,6]})");
  EXPECT_EQ(write_supplies_filter({}), "{}");
}

}  // namespace
}  // namespace quillon::market
