// The writers of the five compliance records, which make the stored raw copies: exact text, every
// key in declaration order with null for none, and a stored list that reads back to equal records.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

// The comparison is by whole text, so a changed key order, a dropped null or an added space fails
// here. Integers are written bare, while a whole number in a floating field keeps its point.
TEST(ComplianceWriters, ExactText) {
  EXPECT_EQ(write_wb_antifraud_order({12, 1500.5, std::nullopt, "2024-05-06", "2024-05-12"}),
            R"({"nmID":12,"sum":1500.5,"currency":null,"dateFrom":"2024-05-06","dateTo":"2024-05-12"})");
  // The values follow the declaration order of the fields. `amount` is a floating field, so 150 is
  // written as 150.0, while `nmID` 7 stays 7.
  const WBGoodsLabelingItem item{150, "2024-05-01", std::nullopt, 7, std::nullopt, std::nullopt, {}};
  const std::string item_text =
      R"({"amount":150.0,"date":"2024-05-01","incomeId":null,"nmID":7,"shkID":null,"sku":null,"photoUrls":[]})";
  EXPECT_EQ(write_wb_goods_labeling_item(item), item_text);
  EXPECT_EQ(write_wb_goods_labeling_item_list({}), "[]");
  // The list text is the records' own texts joined by bare commas inside brackets.
  EXPECT_EQ(write_wb_goods_labeling_item_list({item, item}), "[" + item_text + "," + item_text + "]");

  WBMeasurementPenalty penalty;
  penalty.dimId = 5;
  penalty.nmId = 7;
  // The second address has a quote that must be escaped and Cyrillic letters that are written as
  // they are.
  penalty.photoUrls = {"https://x/1.jpg", "фото \"1\""};
  penalty.dtBonus = "2024-05-01";
  // False is a value of its own and must not be written as null.
  penalty.isValid = false;
  // A large floating value is written with an exponent, as 1e16 and not with all its digits.
  penalty.volume = 1e16;
  penalty.penaltyAmount = 449.83;
  EXPECT_EQ(write_wb_measurement_penalty(penalty),
            R"({"dimId":5,"nmId":7,"subject":null,"prcOver":null,"volume":1e16,"width":null,"length":null,)"
            R"("height":null,"volumeSup":null,"widthSup":null,"lengthSup":null,"heightSup":null,)"
            R"("photoUrls":["https://x/1.jpg","фото \"1\""],"dtBonus":"2024-05-01","isValid":false,)"
            R"("isValidDt":null,"reversalAmount":null,"penaltyAmount":449.83})");

  // Fields not set here show what a default record writes: null for none and `[]` for the list.
  WBWarehouseMeasurement measurement;
  measurement.dimId = 1;
  measurement.nmId = 2;
  measurement.width = -3;
  measurement.dt = "d";
  EXPECT_EQ(write_wb_warehouse_measurement(measurement),
            R"({"dimId":1,"nmId":2,"subject":null,"volume":null,"width":-3,"length":null,"height":null,)"
            R"("photoUrls":[],"dt":"d"})");

  WBDeduction deduction;
  deduction.dtBonus = "d";
  deduction.nmId = 1;
  deduction.newShkId = 9;
  // A whole amount in a floating field, so the text holds 100.0.
  deduction.bonusSumm = 100;
  EXPECT_EQ(write_wb_deduction(deduction),
            R"({"dtBonus":"d","nmId":1,"oldShkId":null,"oldColor":null,"oldSize":null,"oldSku":null,)"
            R"("oldVendorCode":null,"newShkId":9,"newColor":null,"newSize":null,"newSku":null,)"
            R"("newVendorCode":null,"bonusSumm":100.0,"bonusType":null,"photoUrls":[]})");
}

// Per record type: its list writer and stored-list reader, and two records, one with every optional
// set and one with each optional none.
struct Penalties {
  // The constant is a pointer to the function, which lets the typed tests call `TypeParam::write`
  // for each family alike.
  static constexpr auto write = write_wb_measurement_penalty_list;
  static constexpr auto read = read_wb_measurement_penalty_list;
  static std::vector<WBMeasurementPenalty> records() {
    // Every optional is set. The reversal amount 0.0 must read back as a zero and not as none, and
    // the backslash in the second address has to be escaped and restored.
    WBMeasurementPenalty full{98151405, 9234567890, "Костюмы", 130.71, 6.47, 7, 28, 33, 4.95, 30, 33, 5,
                              {"https://x/1.webp", "a\\b"}, "2025-06-02T00:00:00Z", true,
                              "2025-05-29T13:35:57Z", 0.0, 449.83};
    // The fields not assigned keep their defaults, and the id of -1 with an empty day checks that
    // neither is taken for a missing value.
    WBMeasurementPenalty bare;
    bare.dimId = -1;
    bare.dtBonus = "";
    return {full, bare};
  }
};

struct Measurements {
  static constexpr auto write = write_wb_warehouse_measurement_list;
  static constexpr auto read = read_wb_warehouse_measurement_list;
  static std::vector<WBWarehouseMeasurement> records() {
    // The first subject is an empty text and the second is none; they are written as `""` and
    // `null` and must stay different after reading.
    return {{4983331, 9234567089, "", 16.25, 26, 25, 25, {"https://x/1.jpg"}, "2025-06-05T00:00:00Z"},
            {1, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, "d"}};
  }
};

struct Deductions {
  static constexpr auto write = write_wb_deduction_list;
  static constexpr auto read = read_wb_deduction_list;
  static std::vector<WBDeduction> records() {
    // 0.1 has no exact binary form, so the writer must give enough digits for the reader to arrive
    // at the same double.
    WBDeduction full{"2025-06-02T00:00:00Z", 544454, 26624352356, "темно-синий,голубой", "A", "54532562",
                     "23535 Стемпинг 500", 123333223, "синий", "B", "12323332223", "v2", 0.1, "подмена",
                     {"https://x/1.jpg"}};
    WBDeduction bare;
    bare.dtBonus = "d";
    // A small amount exercises the other end of the floating range in the round trip.
    bare.bonusSumm = 1e-7;
    return {full, bare};
  }
};

struct Labelling {
  static constexpr auto write = write_wb_goods_labeling_item_list;
  static constexpr auto read = read_wb_goods_labeling_item_list;
  static std::vector<WBGoodsLabelingItem> records() {
    // The line break inside the sku must be written as an escape, since JSON allows no raw control
    // character in a string.
    return {{1500, "2024-05-01", 42, 49434732, 17346434621, "sku\n1", {"https://x/1.jpg", "https://x/2.jpg"}},
            {0.5, "d", std::nullopt, 1, std::nullopt, std::nullopt, {}}};
  }
};

struct Antifraud {
  static constexpr auto write = write_wb_antifraud_order_list;
  static constexpr auto read = read_wb_antifraud_order_list;
  static std::vector<WBAntifraudOrder> records() {
    return {{12, 1500.5, "RUB", "2024-05-06", "2024-05-12"}, {-3, 0, std::nullopt, "", ""}};
  }
};

template <class Family>
class StoredCopy : public ::testing::Test {};
using Families = ::testing::Types<Penalties, Measurements, Deductions, Labelling, Antifraud>;
// Each typed test below runs once per entry of `Families`. A new record type needs a struct with
// `write`, `read` and `records`, and its name in that list.
TYPED_TEST_SUITE(StoredCopy, Families);

// Equal records alone would not show a change in the written form, so the records read back are
// written again and compared as text. The empty list is checked apart, because `records` is never
// empty.
TYPED_TEST(StoredCopy, ReadsBackToEqualRecordsAndTheSameText) {
  const auto records = TypeParam::records();
  const std::string text = TypeParam::write(records);
  const auto read = TypeParam::read(text);
  ASSERT_TRUE(read.has_value()) << read.error().text() << "\n" << text;
  EXPECT_EQ(*read, records);
  EXPECT_EQ(TypeParam::write(*read), text);
  EXPECT_EQ(TypeParam::read("[]").value(), decltype(records){});
}

TYPED_TEST(StoredCopy, AStringThatIsNotUtf8FailsAndTrailingTextFails) {
  std::string text = TypeParam::write(TypeParam::records());
  // The search looks for a quote followed by 2, which finds a date in each family. A new family
  // needs a text value that starts with 2, or the next assertion stops the test.
  const auto quote = text.find("\"2");  // the first text value that starts with a digit
  ASSERT_NE(quote, std::string::npos);
  std::string broken = text;
  // The byte 0xFF occurs nowhere in valid UTF-8. Inserted one place after the quote it lies inside
  // the string, so the fault is in the text value and not in the JSON around it.
  broken.insert(quote + 1, "\xFF");
  EXPECT_EQ(testing::failure_of(TypeParam::read(broken)), "invalid unicode code point");
  EXPECT_EQ(testing::failure_of(TypeParam::read(text + " x")), "trailing characters");
  // White space after the list is allowed, unlike the `x` in the line before.
  EXPECT_EQ(testing::failure_of(TypeParam::read(text + " \n")), "read");
}

}  // namespace
}  // namespace quillon::market
