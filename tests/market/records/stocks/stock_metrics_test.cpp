// The metric blocks of the stocks reports and their nested records.

#include "market/records/stocks/stock_metrics.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/reader.h"
#include "core/json/writer.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::failure_of;

// The eighteen shared figures without `avgOrdersByMonth`, then a product's own keys.
const std::string figures =
    R"("ordersCount":1,"ordersSum":2,"avgOrders":3,"buyoutCount":4,"buyoutSum":5,"buyoutPercent":6,)"
    R"("stockCount":7,"stockSum":8,"saleRate":{"days":1,"hours":2},"avgStockTurnover":{"days":3,"hours":4},)"
    R"("toClientCount":9,"fromClientCount":10,"officeMissingTime":{"days":5,"hours":6},"lostOrdersCount":11,)"
    R"("lostOrdersSum":12,"lostBuyoutsCount":13,"lostBuyoutsSum":14)";
// Kept apart from the other figures so that the tests can cut out or swap the price by its exact
// text.
const std::string price = R"("currentPrice":{"minPrice":50,"maxPrice":100})";
// Leaves out avgOrdersByMonth on purpose: a product that reads from this text shows that the key
// has a default.
const std::string product = "{" + figures + "," + price + R"(,"availability":"deficient"})";

// Removes the first occurrence of the part, which must match the text exactly, commas included. If
// it isn't found, erase gets npos and throws std::out_of_range, so a stale part can't silently
// leave the text unchanged.
std::string without(std::string text, const std::string& part) {
  text.erase(text.find(part), part.size());
  return text;
}

// Changes the first occurrence only. Replacing "hours":2} therefore touches saleRate and leaves
// the other spans alone. As with without(), a part that isn't found throws.
std::string replaced(std::string text, const std::string& part, const std::string& by) {
  return text.replace(text.find(part), part.size(), by);
}

// Through the named entry point, as the holder of `metrics` reads it.
std::expected<ProductMetrics, json::ReadError> read_product(std::string_view text) {
  // The metrics reader takes one value from a larger text, so the end has to be checked
  // separately. That check runs only once the value has read, and either failure is taken from the
  // same reader.
  json::Reader reader(text, json::Use::stored_data);
  ProductMetrics metrics;
  if (!read_product_metrics(reader, metrics) || !reader.expect_end()) return std::unexpected(reader.error());
  return metrics;
}

// finish() is called on a moved writer, which must not be used afterwards.
std::string written(const ProductMetrics& metrics) {
  json::Writer writer;
  EXPECT_TRUE(write_product_metrics(writer, metrics));
  return std::move(writer).finish().value();
}

template <class T>
std::string failure_as(const std::string& text) {
  // Gives the failure text for a record read on its own with json::read, where read_product goes
  // through the named entry point instead.
  return failure_of(json::read<T>(text, json::Use::stored_data));
}

TEST(StockMetrics, AProductBlockIsWrittenWithEveryKeyInDeclarationOrder) {
  const auto metrics = read_product(product);
  ASSERT_TRUE(metrics.has_value()) << metrics.error().text();
  EXPECT_TRUE(metrics->avgOrdersByMonth.empty());
  // The month list was absent from the input but is written as [] in its declared place, after
  // avgOrders. Sums and averages gain ".0" while ordersCount stays whole. lostOrdersCount and
  // lostBuyoutsCount are floating point despite their names, so 11 is written as 11.0.
  EXPECT_EQ(written(*metrics),
            R"({"ordersCount":1,"ordersSum":2.0,"avgOrders":3.0,"avgOrdersByMonth":[],"buyoutCount":4,)"
            R"("buyoutSum":5.0,"buyoutPercent":6.0,"stockCount":7,"stockSum":8.0,"saleRate":{"days":1,"hours":2},)"
            R"("avgStockTurnover":{"days":3,"hours":4},"toClientCount":9,"fromClientCount":10,)"
            R"("officeMissingTime":{"days":5,"hours":6},"lostOrdersCount":11.0,"lostOrdersSum":12.0,)"
            R"("lostBuyoutsCount":13.0,"lostBuyoutsSum":14.0,"currentPrice":{"minPrice":50.0,"maxPrice":100.0},)"
            R"("availability":"deficient"})");
  // Writing must lose nothing, so the written text has to read back as an equal record.
  EXPECT_EQ(read_product(written(*metrics)).value(), *metrics);

  // The month list is put in just before buyoutCount by replacing that key with the list followed
  // by the key itself.
  const auto monthly = read_product(replaced(
      product, "\"buyoutCount\"", R"("avgOrdersByMonth":[{"start":"2025-01-01","end":"2025-01-31","value":25.55}],"buyoutCount")"));
  ASSERT_TRUE(monthly.has_value()) << monthly.error().text();
  EXPECT_EQ(monthly->avgOrdersByMonth, (std::vector<MonthlyAverageOrders>{{"2025-01-01", "2025-01-31", 25.55}}));
  EXPECT_EQ(read_product(written(*monthly)).value(), *monthly);
}

TEST(StockMetrics, EachBlockDecidesWhichKeysMayBeAbsentOrNull) {
  // The month list may be absent but not null. A count refuses 3.0 even though it is whole. When
  // two keys are missing, the first in declaration order is named: stockCount before availability.
  // For [1,2,3] the month list at index 3 takes its default, so the first place without a value is
  // index 4, buyoutCount, hence "invalid length 4".
  const Failure product_cases[] = {
      {without(product, R"("saleRate":{"days":1,"hours":2},)"), "missing field `saleRate`"},
      {without(product, R"("officeMissingTime":{"days":5,"hours":6},)"), "missing field `officeMissingTime`"},
      {without(product, "," + price), "missing field `currentPrice`"},
      {replaced(product, price, R"("currentPrice":null)"), "invalid type: null, expected struct PriceRange"},
      {replaced(product, "\"buyoutCount\"", R"("avgOrdersByMonth":null,"buyoutCount")"),
       "invalid type: null, expected a sequence"},
      {replaced(product, "\"buyoutCount\"", R"("avgOrdersByMonth":[{"start":"a","end":"b"}],"buyoutCount")"),
       "missing field `value`"},
      {replaced(product, "\"ordersCount\":1", "\"ordersCount\":3.0"),
       "invalid type: floating point `3.0`, expected i64"},
      {replaced(product, R"("hours":2})", R"("minutes":3})"), "missing field `hours`"},
      {without(without(product, R"("stockCount":7,)"), R"(,"availability":"deficient")"), "missing field `stockCount`"},
      {"{}", "missing field `ordersCount`"},
      {"null", "invalid type: null, expected struct ProductMetrics"},
      {"[1,2,3]", "invalid length 4, expected struct ProductMetrics with 20 elements"},
  };
  for (const auto& c : product_cases) EXPECT_EQ(failure_of(read_product(c.text)), c.error) << c.text;

  // Counts are signed, and no lower bound is applied when reading.
  const auto negative = read_product(replaced(product, "\"ordersCount\":1", "\"ordersCount\":-2"));
  ASSERT_TRUE(negative.has_value());
  EXPECT_EQ(negative->ordersCount, -2);

  // A size may lack its spans and its price; null is still refused for a span.
  const std::string spanless = "{" + without(without(without(figures, R"("saleRate":{"days":1,"hours":2},)"),
                                                     R"("avgStockTurnover":{"days":3,"hours":4},)"),
                                             R"("officeMissingTime":{"days":5,"hours":6},)") + "}";
  const auto size = json::read<SizeMetrics>(spanless, json::Use::stored_data);
  ASSERT_TRUE(size.has_value()) << size.error().text();
  // An absent span becomes zero days and zero hours, while an absent price stays an empty
  // optional.
  EXPECT_EQ(size->saleRate, DurationData{});
  EXPECT_FALSE(size->currentPrice.has_value());
  // Each key is written even if it was absent on reading: a span as zeros, the price as null. The
  // stored text therefore no longer tells an absent span from a zero one, and null has to be
  // readable for a size's price.
  const std::string size_text = json::write(*size).value();
  EXPECT_NE(size_text.find(R"("saleRate":{"days":0,"hours":0})"), std::string::npos) << size_text;
  EXPECT_TRUE(size_text.ends_with(R"("lostBuyoutsSum":14.0,"currentPrice":null})")) << size_text;
  EXPECT_EQ(json::read<SizeMetrics>(size_text, json::Use::stored_data).value(), *size);
  // With the three spans cut out, no nested object is left, so the first closing brace is the
  // outer one and the new key lands at the end of the record.
  EXPECT_EQ(failure_as<SizeMetrics>(replaced(spanless, "}", R"(,"saleRate":null})")),
            "invalid type: null, expected struct DurationData");
  EXPECT_EQ(failure_as<SizeMetrics>("{" + figures + R"(,"currentPrice":null})"), "read");
  // The same text that reads as a size fails as an office, because an office must have its spans.
  EXPECT_EQ(failure_as<OfficeMetrics>(spanless), "missing field `saleRate`");
}

TEST(StockMetrics, AnOfficeBlockSkipsPriceAndAvailability) {
  // A product's text also serves as an office's: the two keys an office doesn't hold are skipped,
  // and they don't return when it is written.
  const auto office = json::read<OfficeMetrics>(product, json::Use::stored_data);
  ASSERT_TRUE(office.has_value()) << office.error().text();
  const std::string text = json::write(*office).value();
  EXPECT_TRUE(text.ends_with(R"("lostBuyoutsCount":13.0,"lostBuyoutsSum":14.0})")) << text;
  EXPECT_EQ(json::read<OfficeMetrics>(text, json::Use::stored_data).value(), *office);
  // The casts limit the comparison to the shared base, since the two records are of different
  // types.
  EXPECT_EQ(static_cast<const StockFigures&>(*office), static_cast<const StockFigures&>(read_product(product).value()));
}

TEST(StockMetrics, ArrayFormsNameThePlaceOfTheFirstMissingValue) {
  // Holds 18 values, with the month list fourth and the spans in array form. Only the price, at
  // index 18, is missing.
  std::string all_but_last = "[1,2,3,[],4,5,6,7,8,[1,2],[3,4],9,10,[5,6],11,12,13,14";
  // An absent price is fine in object form but not in array form, where the place must be filled,
  // if only with null. The first case stops at index 4 because the month list at index 3 has a
  // default.
  const Failure cases[] = {
      {"[1,2,3]", "invalid length 4, expected struct SizeMetrics with 19 elements"},
      {all_but_last + "]", "invalid length 18, expected struct SizeMetrics with 19 elements"},
      {all_but_last + ",null]", "read"},
      {all_but_last + ",null,1]", "trailing characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_as<SizeMetrics>(c.text), c.error) << c.text;

  // One value fills index 0, so the reported length 1 is the index of the missing hours.
  EXPECT_EQ(failure_as<DurationData>("[2]"), "invalid length 1, expected struct DurationData with 2 elements");
  EXPECT_EQ(json::read<DurationData>("[2,5]", json::Use::stored_data).value(), (DurationData{2, 5}));
  EXPECT_EQ(json::read<DurationData>(R"({"days":1,"hours":2,"minutes":3})", json::Use::stored_data).value(),
            (DurationData{1, 2}));
  EXPECT_EQ(failure_as<PriceRange>("[1]"), "invalid length 1, expected struct PriceRange with 2 elements");
  EXPECT_EQ(failure_as<MonthlyAverageOrders>(R"(["a","b"])"),
            "invalid length 2, expected struct MonthlyAverageOrders with 3 elements");
}

}  // namespace
}  // namespace quillon::market
