// One supply's details answer, and every one its published schema allows.

#include "market/records/supplies/supply_details.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;
using testing::failure_text_of;

TEST(WBSupplyDetails, EveryPublishedAnswerReads) {
  using testing::Variant;
  // Takes the field by its path; a path other than "boxTypeID" is read as statusID, so a case for
  // a third field needs its own branch here or it would compare the wrong value.
  const auto held_at = [](const WBSupplyDetails& details, std::string_view path) {
    return std::to_string(path == "boxTypeID" ? details.boxTypeID : details.statusID);
  };
  // An absent code is expected as the text "0" and not as an empty one, because the codes are
  // plain integers with no state for "not given".
  const testing::VariantCase cases[] = {
      {"boxTypeID", Variant::largest_exact, testing::largest_exact_text},
      {"boxTypeID", Variant::absent, "0"},
      {"statusID", Variant::largest_exact, testing::largest_exact_text},
  };
  testing::expect_each_variant_reads(testing::wb_fixture("supplies/api.v1.supplies.ID.json"), cases,
                                     read_wb_supply_details, held_at);
}

TEST(WBSupplyDetails, AbsentKeysReadNoneAndTheCodesZero) {
  const auto empty = read_wb_supply_details("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, WBSupplyDetails{});
  EXPECT_EQ(empty->statusID, 0);
  EXPECT_FALSE(empty->warehouseID.has_value());
  // These three keys leave no trace in the record: the result equals a default one, and even an
  // array under preorderID is not a failure.
  EXPECT_EQ(read_wb_supply_details(R"({"supplyID":5,"virtualTypeID":0,"preorderID":[1]})").value(), WBSupplyDetails{});

  // A record may also come as an array, its values taken by position. Three values fill phone,
  // statusID and boxTypeID in that order, and the places after them keep their defaults.
  const auto short_array = read_wb_supply_details(R"(["p",3,1])");
  ASSERT_TRUE(short_array.has_value());
  WBSupplyDetails expected;
  expected.phone = "p";
  expected.statusID = 3;
  expected.boxTypeID = 1;
  EXPECT_EQ(*short_array, expected);
}

TEST(WBSupplyDetails, ValuesMustHaveTheirKind) {
  // Builds the 25 places of a full positional record: "null,0,0" and then 22 nulls for i = 3 to
  // 24. The second and third places hold zeros because the two codes refuse null. With 25 values
  // the array reads; a 26th is "trailing characters".
  std::string values = "null,0,0";
  for (int i = 3; i < 25; ++i) values += ",null";
  const Failure cases[] = {
      {R"({"acceptanceCost":1500.5})", "read"},
      {R"({"acceptanceCost":"1500"})", "invalid type: string \"1500\", expected f64"},
      {R"({"storageCoef":1.15})", "invalid type: floating point `1.15`, expected a string"},
      {R"({"deliveryCoef":2})", "invalid type: integer `2`, expected a string"},
      {R"({"quantity":12.5})", "invalid type: floating point `12.5`, expected i64"},
      {R"({"quantity":null})", "read"},
      {R"({"statusID":null})", "invalid type: null, expected i64"},
      {R"({"statusID":2147483648})", "read"},  // published without a bound
      {"[" + values + "]", "read"},
      {"[" + values + ",null]", "trailing characters"},
      {"{} x", "trailing characters"},
      {"null", "invalid type: null, expected struct WBSupplyDetails"},
  };
  // The word "read" in the table stands for an answer that was accepted; any other text is the
  // exact failure.
  for (const auto& c : cases) EXPECT_EQ(failure_of(read_wb_supply_details(c.text)), c.error) << c.text;
  // A repeated key is accepted, not reported as a duplicate.
  EXPECT_EQ(failure_text_of(read_wb_supply_details(R"({"warehouseID":1,"warehouseID":2})")),
            "read");

  // The cost is a number and the coefficients are strings, and neither is converted into the
  // other: an integer literal widens to 1500.0, while "1.15" is kept as its text.
  EXPECT_EQ(read_wb_supply_details(R"({"acceptanceCost":1500})").value().acceptanceCost, 1500.0);
  EXPECT_EQ(read_wb_supply_details(R"({"storageCoef":"1.15"})").value().storageCoef, "1.15");
}

TEST(WBSupplyDetails, ThePublishedExampleReads) {
  const auto details = read_wb_supply_details(testing::wb_fixture("supplies/api.v1.supplies.ID.json"));
  ASSERT_TRUE(details.has_value()) << details.error().text();
  EXPECT_EQ(details->statusID, 5);
  EXPECT_EQ(details->warehouseID, 507);
  EXPECT_EQ(details->warehouseName, "Коледино");
  EXPECT_FALSE(details->transitWarehouseID.has_value());
  EXPECT_EQ(details->acceptanceCost, 5000.0);
  EXPECT_EQ(details->storageCoef, "215");
  EXPECT_EQ(details->quantity, 10);
  EXPECT_FALSE(details->isBoxOnPallet.has_value());
}

}  // namespace
}  // namespace quillon::market
