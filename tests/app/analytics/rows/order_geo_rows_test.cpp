// The orders answer as orders_geo rows of one day: which records are kept and how each field falls
// back when the answer leaves it out.

#include "app/analytics/rows/order_geo_rows.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillon::analytics {
namespace {

// The cases feed order records to the row builder singly and to the day filter as a whole answer.
// The filter goes by the first ten bytes of the date text, without parsing it, and a kept record's
// row carries just the day. This helper sets the date and id alone, leaving the other fields to
// the defaults under test.
market::WBOrdersItem order_on(std::optional<std::string> date, std::int64_t nm_id = 1) {
  market::WBOrdersItem order;
  order.date = std::move(date);
  order.nmId = nm_id;
  return order;
}

TEST(OrderGeoRows, KeepsOnlyTheRecordsOfTheDayInAnswerOrder) {
  // The ids number the places in the answer, so the kept list shows both choice and order. The
  // first and last second of the day stay; the next day's first second, a missing date and a text
  // shorter than a day are dropped.
  const std::vector<market::WBOrdersItem> answer = {
      order_on("2024-03-05T23:59:59", 1), order_on("2024-03-06T00:00:01", 2), order_on(std::nullopt, 3),
      order_on("2024-03", 4),            order_on("2024-03-05", 5),          order_on("2024-03-05T00:00:00", 6),
  };
  std::vector<std::int64_t> kept;
  for (const OrderGeoRow& row : order_geo_rows_of_day(answer, "2024-03-05")) {
    EXPECT_EQ(row.date, "2024-03-05");
    kept.push_back(row.nm_id);
  }
  EXPECT_EQ(kept, (std::vector<std::int64_t>{1, 5, 6}));

  // The asked day must be a full ten-byte text. An empty one does not match everything as a prefix
  // would, and the eleven bytes of the last one match nothing even though a record begins with
  // them.
  for (std::string_view day : {"2024-3-5", "", "2024-03-05T"}) {
    EXPECT_TRUE(order_geo_rows_of_day(answer, day).empty()) << day;
  }
  EXPECT_TRUE(order_geo_rows_of_day({}, "2024-03-05").empty());
}

TEST(OrderGeoRows, DayComparisonIsBytewise) {
  // Ten bytes that end inside the two-byte "д" never equal a day text.
  EXPECT_FALSE(is_of_day("2024-03-0д", "2024-03-0\xD0"));
  EXPECT_FALSE(is_of_day("2024-03-0д", "2024-03-05"));
  // Whatever follows the tenth byte is ignored, even when it is not a time.
  EXPECT_TRUE(is_of_day("2024-03-05д", "2024-03-05"));
}

TEST(OrderGeoRows, PriceTakesTheFirstPresentOfThree) {
  struct Case {
    std::optional<double> finished, with_discount, total;
    double expected;
  };
  // Presence decides, not size: a finished price of 0 is used as it stands and does not fall
  // through to the total of 900. With none of the three present the price is 0.
  const Case cases[] = {
      {std::nullopt, 512.5, 900, 512.5},
      {0, std::nullopt, 900, 0},
      {std::nullopt, std::nullopt, std::nullopt, 0},
      {std::nullopt, std::nullopt, 900, 900},
      {700, 512.5, 900, 700},
  };
  for (const Case& c : cases) {
    market::WBOrdersItem order = order_on("2024-03-05");
    order.finishedPrice = c.finished;
    order.priceWithDisc = c.with_discount;
    order.totalPrice = c.total;
    EXPECT_EQ(order_geo_row(order).total_price, c.expected);
  }
}

TEST(OrderGeoRows, FieldsComeFromTheRecordOrTheirDefaults) {
  // A record with nothing but a date must give a default row with the date cut to its day.
  market::WBOrdersItem bare;
  bare.date = "2024-03-05T10:00:00";
  OrderGeoRow expected;
  expected.date = "2024-03-05";
  EXPECT_EQ(order_geo_row(bare), expected);

  market::WBOrdersItem full = bare;
  full.nmId = 42;
  full.srid = "s-1";
  full.isCancel = true;
  full.warehouseName = "Коледино";
  full.countryName = "Россия";
  full.oblastOkrugName = "Центральный федеральный округ";
  full.regionName = "Московская область";
  // The other two prices are unset, so this 100 reaches the row through the last fallback.
  full.totalPrice = 100;
  expected = {"2024-03-05", 42, "s-1", 100, true, "Коледино", "Россия", "Центральный федеральный округ",
              "Московская область"};
  EXPECT_EQ(order_geo_row(full), expected);
}

}  // namespace
}  // namespace quillon::analytics
