// The stocks report by product and the stored "wb_stocks" list.

#include "market/records/stocks/stocks_products.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;
using testing::failure_of;

// Puts one product's text into a page as its only item.
std::string answer_of(const std::string& product) { return R"({"data":{"items":[)" + product + "]}}"; }

TEST(StocksProducts, AnEmptyPageIsAnEmptyList) {
  // The unknown key beside data is skipped along with its nested value.
  const auto page = read_stocks_products_response(R"({"data":{"items":[]},"extra":{"x":[1]}})");
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->data.items.empty());
  EXPECT_EQ(write_stock_product_data_list(page->data.items), "[]");
  // Read by position, the three brackets are the answer, its data and an empty list of items.
  EXPECT_EQ(failure_of(read_stocks_products_response(R"([[[]]])")), "read");
}

TEST(StocksProducts, EveryKeyOfEveryLevelIsRequiredAndNoneTakesNull) {
  // A default record is written with every key, which gives the cases below a metrics block that
  // reads.
  const std::string metrics = json::write(ProductMetrics{}).value();
  // head opens the product and rest closes it, so each case can put isDeleted, name or a repeated
  // key between them.
  const std::string head = R"({"nmID":5,)";
  const std::string rest = R"("subjectName":"s","vendorCode":"v","brandName":"b","mainPhoto":"p","hasSizes":true,)"
                           R"("metrics":)" + metrics + "}";
  // With isDeleted and name both missing, the earlier one is named. Key case matters: nmId doesn't
  // count as nmID. A null mainPhoto passes when a text follows it but fails when it comes last,
  // which is why substr drops the closing brace before adding it. nmID accepts 12.0 and negative
  // numbers. The array of eight values stops before metrics, at index 8.
  const Failure cases[] = {
      {"{}", "missing field `data`"},
      {R"({"data":{}})", "missing field `items`"},
      {R"({"data":{"items":null}})", "invalid type: null, expected a sequence"},
      {R"({"data":null})", "invalid type: null, expected struct StocksProductsData"},
      {answer_of(head + rest), "missing field `isDeleted`"},
      {answer_of(R"({"nmId":5,"isDeleted":false,"name":"n",)" + rest), "missing field `nmID`"},
      {answer_of(head + R"("isDeleted":false,"name":"n",)" + rest), "read"},
      // The key comes again with a text: its last value holds.
      {answer_of(head + R"("isDeleted":false,"name":"n","mainPhoto":null,)" + rest), "read"},
      {answer_of(head + R"("isDeleted":false,"name":"n",)" + rest.substr(0, rest.size() - 1) + R"(,"mainPhoto":null})"),
       "invalid type: null, expected a string"},
      {answer_of(head + R"("isDeleted":false,"name":"n","nmID":6,)" + rest), "read"},
      {answer_of(R"({"nmID":12.0,"isDeleted":false,"name":"n",)" + rest),
       "read"},
      {answer_of(R"([1,false,"s","n","v","b","p",true])"),
       "invalid length 8, expected struct StockProductData with 9 elements"},
      {answer_of(R"([-5,false,"s","n","v","b","p",true,)" + metrics + "]"), "read"},
  };
  // A product that does not read is left out of its page.
  for (const auto& c : cases) {
    // The page itself can read while a product in it doesn't, so checking only the page would hide
    // the failure. The lambda points the helper to the list of products, returning a reference
    // instead of a copy.
    EXPECT_EQ(element_failure_of(read_stocks_products_response(c.text),
                                 [](const StocksProductsResponse& page) -> const auto& { return page.data.items; }),
              c.error)
        << c.text;
  }
}

TEST(StocksProducts, AWrittenListReadsBackEqualAndWritesTheSameBytes) {
  const auto page = read_stocks_products_response(
      testing::wb_fixture("analytics/api.v2.stocks-report.products.products.json"));
  ASSERT_TRUE(page.has_value()) << page.error().text();
  // Guards the front() call below, which needs at least one item.
  ASSERT_EQ(page->data.items.size(), 1u);
  const StockProductData& product = page->data.items.front();
  EXPECT_EQ(product.nmID, 123456789);
  EXPECT_FALSE(product.isDeleted);
  EXPECT_TRUE(product.hasSizes);
  EXPECT_EQ(product.mainPhoto, "https://basket-12.wbbasket.ru/vol1788/part178840/178840836/images/c246x328/1.webp");
  EXPECT_EQ(product.metrics.ordersSum, 100000.0);
  EXPECT_EQ(product.metrics.currentPrice, (PriceRange{50.0, 100.0}));
  EXPECT_EQ(product.metrics.availability, "deficient");

  const std::string stored = write_stock_product_data_list(page->data.items);
  EXPECT_TRUE(stored.starts_with(
      R"([{"nmID":123456789,"isDeleted":false,"subjectName":"Принтеры","name":"Печатник 3000",)"
      R"("vendorCode":"pechatnik3000","brandName":"Компик","mainPhoto":"https://basket-12.wbbasket.ru/)"))
      << stored;
  const auto read_back = read_stored_stock_product_data_list(stored);
  ASSERT_TRUE(read_back.has_value()) << read_back.error().text();
  EXPECT_EQ(*read_back, page->data.items);
  // Equal records alone wouldn't show that the text is stable, so the bytes are compared too.
  EXPECT_EQ(write_stock_product_data_list(*read_back), stored);
}

TEST(StocksProducts, TheStoredListRefusesInvalidUtf8InWhatItKeeps) {
  const auto page = read_stocks_products_response(
      testing::wb_fixture("analytics/api.v2.stocks-report.products.products.json"));
  ASSERT_TRUE(page.has_value());
  std::string stored = write_stock_product_data_list(page->data.items);
  const std::string name = R"("name":"Печатник 3000")";
  const auto at = stored.find(name);
  // Without this, a name that isn't found would make replace and insert below throw instead of
  // failing the test plainly.
  ASSERT_NE(at, std::string::npos);

  std::string broken = stored;
  // The byte 0xFF can't occur in valid UTF-8. Here it sits in a field the record keeps, so the
  // list is refused.
  broken.replace(at, name.size(), "\"name\":\"\xFF\"");
  EXPECT_EQ(failure_of(read_stored_stock_product_data_list(broken)), "invalid unicode code point");
  std::string skipped = stored;
  // The same byte goes into a key the record has no field for, and the list still reads. The
  // trailing comma keeps the object well formed in front of "name".
  skipped.insert(at, "\"note\":\"\xFF\",");
  EXPECT_EQ(failure_of(read_stored_stock_product_data_list(skipped)), "read");
}

}  // namespace
}  // namespace quillon::market
