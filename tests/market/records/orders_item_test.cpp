// The orders answer (every one the published schema allows) and the stored "wb_orders" list.

#include "market/records/orders_item.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;
using testing::failure_of;

// Compares the written text as a whole, so the order of the keys and the form of the numbers
// count: totalPrice is a floating-point field and keeps its ".0", while discountPercent is an
// integer and is written as 18.
TEST(WBOrdersItem, ThePublishedAnswerIsWrittenBackWithItsDeclaredKeysOnly) {
  const auto orders = read_wb_orders_items(testing::wb_fixture("statistics/api.v1.supplier.orders.json"));
  ASSERT_TRUE(orders.has_value()) << orders.error().text();
  EXPECT_EQ(write_wb_orders_items(*orders),
            R"([{"date":"2022-03-04T18:08:31","lastChangeDate":"2022-03-06T10:11:07","warehouseName":"Подольск",)"
            R"("warehouseType":"Склад продавца","countryName":"Россия","oblastOkrugName":"Центральный федеральный округ",)"
            R"("regionName":"Московская","supplierArticle":"12345","nmId":1234567,"barcode":"123453559000",)"
            R"("category":"Бытовая техника","subject":"Мультистайлеры","brand":"Тест","techSize":"0",)"
            R"("totalPrice":1887.0,"discountPercent":18,"spp":26.0,"finishedPrice":1145.0,"priceWithDisc":1547.0,)"
            R"("isCancel":true,"cancelDate":"2022-03-09T00:00:00","sticker":"926912515",)"
            R"("gNumber":"34343462218572569531","srid":"11.rf9ef11fce1684117b0nhj96222982382.3.0"}])");
}

TEST(WBOrdersItem, EveryPublishedAnswerReads) {
  using testing::Variant;
  // Tells the shared check what the record holds at a case's path. A path that does not end in
  // discountPercent is answered with nmId, so a case for another field needs its own branch here.
  const auto held_at = [](const std::vector<WBOrdersItem>& orders, std::string_view path) {
    // Matches the leading "0." of the paths below, which names the first order of the array.
    const WBOrdersItem& order = orders.at(0);
    return testing::held_text(path.ends_with("discountPercent") ? order.discountPercent : order.nmId);
  };
  // The absent case expects "none", the text for a field that holds no value; the largest_exact
  // cases expect the number back digit for digit.
  const testing::VariantCase cases[] = {
      {"0.discountPercent", Variant::largest_exact, testing::largest_exact_text},
      {"0.discountPercent", Variant::absent, "none"},
      {"0.nmId", Variant::largest_exact, testing::largest_exact_text},
  };
  testing::expect_each_variant_reads(testing::wb_fixture("statistics/api.v1.supplier.orders.json"), cases,
                                     read_wb_orders_items, held_at);
}

TEST(WBOrdersItem, EveryKeyMayBeAbsentAndTheArrayFormMayStopEarly) {
  const auto empty = read_wb_orders_items("[{}]");
  ASSERT_TRUE(empty.has_value());
  // An absent key reads as no value and is written as null, not dropped, so the output has all 24
  // keys even for an empty object.
  EXPECT_EQ(write_wb_orders_items(*empty),
            R"([{"date":null,"lastChangeDate":null,"warehouseName":null,"warehouseType":null,"countryName":null,)"
            R"("oblastOkrugName":null,"regionName":null,"supplierArticle":null,"nmId":null,"barcode":null,)"
            R"("category":null,"subject":null,"brand":null,"techSize":null,"totalPrice":null,)"
            R"("discountPercent":null,"spp":null,"finishedPrice":null,"priceWithDisc":null,"isCancel":null,)"
            R"("cancelDate":null,"sticker":null,"gNumber":null,"srid":null}])");

  // In the array form the position decides the field: the first element is the date, and fields
  // past the end of the array stay unset. The order in which the fields are declared is therefore
  // part of the stored format.
  WBOrdersItem dated;
  dated.date = "2024-05-01";
  EXPECT_EQ(read_wb_orders_items(R"([["2024-05-01"]])").value(), std::vector{dated});
  // An empty array and an object with a null date both give a default record, hence two of them.
  EXPECT_EQ(read_wb_orders_items("[[],{\"date\":null}]").value(), std::vector<WBOrdersItem>(2));
  EXPECT_EQ(read_wb_orders_items("[]").value(), std::vector<WBOrdersItem>{});

  // Starts with one null and adds 23, giving 24, one for each declared field. That length reads,
  // and a 25th element is refused as trailing characters.
  std::string nulls = "null";
  for (int i = 1; i < 24; ++i) nulls += ",null";
  EXPECT_EQ(element_failure_of(read_wb_orders_items("[[" + nulls + "]]")), "read");
  EXPECT_EQ(element_failure_of(read_wb_orders_items("[[" + nulls + ",null]]")), "trailing characters");
}

TEST(WBOrdersItem, NumbersAndFlagsAreReadStrictly) {
  // The expected "read" means that the input was accepted. The integer fields hold 64 bits:
  // 2147483648, one past the 32-bit limit, reads, while 9223372036854775808, one past the 64-bit
  // limit, does not. Unknown keys are skipped with whatever they nest, and a repeated key is no
  // error.
  const Failure cases[] = {
      {R"([{"discountPercent":2147483648}])", "read"},  // published without a bound
      {R"([{"discountPercent":9223372036854775808}])", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"nmId":1.5}])", "invalid type: floating point `1.5`, expected i64"},
      {R"([{"isCancel":1}])", "invalid type: integer `1`, expected a boolean"},
      {R"([{"isCancel":0}])", "invalid type: integer `0`, expected a boolean"},
      {R"([{"srid":5}])", "invalid type: integer `5`, expected a string"},
      {R"([{"totalPrice":"5"}])", "invalid type: string \"5\", expected f64"},
      {R"([{"srid":"a","srid":"b"}])", "read"},
      {R"([{"incomeID":{"deep":[1,[2,{"x":null}]]},"incomeID":3}])", "read"},
      {R"([{},{"nmId":"1"}])", "invalid type: string \"1\", expected i64"},
      {R"({})", "invalid type: map, expected a sequence"},
      {R"([] x)", "trailing characters"},
      {"[5]", "invalid type: integer `5`, expected struct WBOrdersItem"},
  };
  for (const auto& c : cases) EXPECT_EQ(element_failure_of(read_wb_orders_items(c.text)), c.error) << c.text;

  // Strictness does not extend to whole numbers in a floating-point field: 12 is accepted for
  // totalPrice and comes back as 12.0.
  const auto whole = read_wb_orders_items(R"([{"totalPrice":12}])");
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->front().totalPrice, 12.0);
  EXPECT_NE(write_wb_orders_items(*whole).find(R"("totalPrice":12.0)"), std::string::npos);
}

TEST(WBOrdersItem, TheStoredListReadsBackWhatWasWrittenAndRefusesInvalidUtf8) {
  const auto orders = read_wb_orders_items(testing::wb_fixture("statistics/api.v1.supplier.orders.json"));
  ASSERT_TRUE(orders.has_value());
  // The stored form must lose nothing, so the comparison is between records and not between texts.
  EXPECT_EQ(read_stored_wb_orders_items(write_wb_orders_items(*orders)).value(), *orders);

  // The byte 0xFF cannot occur in valid UTF-8. It is refused in brand, a declared field, but
  // passes under the unknown key "extra", whose value is skipped without that check.
  const std::string broken = "[{\"brand\":\"\xFF\"}]";
  EXPECT_EQ(failure_of(read_stored_wb_orders_items(broken)), "invalid unicode code point");
  EXPECT_EQ(failure_of(read_stored_wb_orders_items("[{\"extra\":\"\xFF\"}]")), "read");
}

}  // namespace
}  // namespace quillon::market
