// The promotions-calendar answers: the list entry's instants read in any zone and written back in
// UTC, every answer the published schemas allow, the strict failures of a whole answer with their
// place, and the details and products defaults.

#include "market/records/promotions/calendar.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

// A lambda turns each record into the words of its table's rows. A row with a path the lambda does
// not tell apart would check the wrong value.
TEST(PromotionCalendarAnswers, EveryPublishedAnswerReads) {
  using testing::Variant;
  const auto list_held = [](const WBPromotionsList& list, std::string_view) {
    return std::to_string(list.data.promotions.size()) + " promotions";
  };
  // Leaving out either key gives an answer with an empty list. A null in the same two places is a
  // fault and fails the whole answer in a later test.
  const testing::VariantCase list_cases[] = {{"data", Variant::absent, "0 promotions"},
                                             {"data.promotions", Variant::absent, "0 promotions"}};
  testing::expect_each_variant_reads(testing::wb_fixture("calendar/api.v1.calendar.promotions.json"), list_cases,
                                     read_wb_promotions_list, list_held);

  const auto details_held = [](const WBPromotionDetailsList& list, std::string_view) {
    return std::to_string(list.data.promotions.size()) + " promotions";
  };
  const testing::VariantCase details_cases[] = {{"data", Variant::absent, "0 promotions"}};
  testing::expect_each_variant_reads(testing::wb_fixture("calendar/api.v1.calendar.promotions.details.json"),
                                     details_cases, read_wb_promotion_details_list, details_held);

  const auto products_held = [](const WBPromotionNomenclaturesList& list, std::string_view path) {
    // With data left out there is no first product, so this has to come before the index below.
    if (list.data.nomenclatures.empty()) return std::string{"no products"};
    const WBPromotionNomenclature& product = list.data.nomenclatures[0];
    if (path.ends_with("inAction")) return std::string{product.inAction ? "in action" : "not in action"};
    // A path that ends in neither inAction nor planPrice is taken for the price. A double of zero
    // prints as 0, hence the expected words without a decimal point.
    return fmt::format("{}", path.ends_with("planPrice") ? product.planPrice : product.price);
  };
  const testing::VariantCase product_cases[] = {
      {"data", Variant::absent, "no products"},
      {"data.nomenclatures.0.inAction", Variant::absent, "not in action"},
      {"data.nomenclatures.0.price", Variant::absent, "0"},
      {"data.nomenclatures.0.price", Variant::fractional, "1500.5"},
      {"data.nomenclatures.0.planPrice", Variant::absent, "0"},
  };
  testing::expect_each_variant_reads(testing::wb_fixture("calendar/api.v1.calendar.promotions.nomenclatures.in_action.json"),
                                     product_cases, read_wb_promotion_nomenclatures_list, products_held);
}

TEST(WBPromotionsList, ReadsEntriesInAnyZoneAndKeepsThemAsWritten) {
  const auto read = read_wb_promotions_list(
      R"({"data":{"promotions":[{"id":7,"name":"Весна","startDateTime":"2025-03-01T00:00:00+03:00",)"
      R"("endDateTime":"2025-03-10 00:00:00utc ","x":{"y":[1]}}]}})");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  ASSERT_EQ(read->data.promotions.size(), 1u);
  EXPECT_EQ(read->data.promotions[0].type, "");
  // The instants come out with the text and zone they came in with; only the trailing blank of the
  // second is gone. The absent type is written as an empty string, and the unknown key x, skipped
  // with all it nests, is not written.
  EXPECT_EQ(write_wb_promotions(read->data.promotions),
            R"([{"id":7,"name":"Весна","startDateTime":"2025-03-01T00:00:00+03:00","endDateTime":"2025-03-10 00:00:00utc",)"
            R"("type":""}])");

  // The start lies half a second after the end and the entry is still kept, so the reader does not
  // compare the two. The fraction must survive the round trip.
  const auto half = read_wb_promotions_list(
      R"({"data":{"promotions":[{"id":1,"name":"n","startDateTime":"2025-03-01T00:00:00.5Z","endDateTime":"2025-03-01T00:00:00Z"}]}})");
  ASSERT_TRUE(half.has_value()) << half.error().text();
  EXPECT_EQ(write_wb_promotions(half->data.promotions).find(R"("startDateTime":"2025-03-01T00:00:00.5Z")") !=
                std::string::npos,
            true);
}

// Adjacent string literals join at compile time, so extra must be a literal itself. The result is
// one too, and can stand as the const char* body of an AnswerFailure.
#define ENTRY(extra) R"({"data":{"promotions":[{)" extra R"(}]}})"
// The fixed keys end in a comma, so extra must add at least one key. The dates a and b are
// accepted because the details keep dates as plain text.
#define DETAILS(extra) R"({"data":{"promotions":[{"id":1,"name":"n","startDateTime":"a","endDateTime":"b",)" extra R"(}]}})"

TEST(WBPromotionsList, AnEntryWithoutItsKeysOrWithAKeyTwiceReads) {
  // Keys match by exact case: ID is an unknown key, so the entry reads with neither an id nor
  // dates.
  const auto keyless = read_wb_promotions_list(ENTRY(R"("ID":1)"));
  ASSERT_TRUE(keyless.has_value()) << keyless.error().text();
  ASSERT_EQ(keyless->data.promotions.size(), 1u);
  EXPECT_EQ(keyless->data.promotions[0].id, std::nullopt);
  EXPECT_EQ(keyless->data.promotions[0].startDateTime, std::nullopt);

  // A repeated key is no fault and the later value wins, here 2 over 1.
  const auto repeated = read_wb_promotions_list(ENTRY(R"("id":1,"id":2)"));
  ASSERT_TRUE(repeated.has_value()) << repeated.error().text();
  EXPECT_EQ(repeated->data.promotions[0].id, std::optional<std::int64_t>{2});

  // A fraction of zero still counts as an integer: 12.0 gives 12, while 12.5 in the fault table
  // below gets its record left out.
  const auto whole = read_wb_promotion_details_list(DETAILS(R"("inPromoActionTotal":12.0)"));
  ASSERT_TRUE(whole.has_value()) << whole.error().text();
  EXPECT_EQ(whole->data.promotions[0].inPromoActionTotal, 12);
}

// The ids of a list's records: "null" for none.
template <typename Record>
std::vector<std::string> ids_of(const std::vector<Record>& records) {
  std::vector<std::string> ids;
  for (const Record& record : records) ids.push_back(record.id ? std::to_string(*record.id) : "null");
  return ids;
}

TEST(PromotionCalendarAnswers, AListOfThreeReadsWholeWhenOneLacksItsId) {
  // The promotions sync leaves out the record without its id and counts it.
  const std::vector<std::string> three{"1", "null", "3"};
  // The record without an id keeps its place in the list and does not go to left_out, so code that
  // uses the records must test id first.
  const auto listed = read_wb_promotions_list(R"({"data":{"promotions":[{"id":1},{"name":"n"},{"id":3}]}})");
  ASSERT_TRUE(listed.has_value()) << listed.error().text();
  EXPECT_EQ(ids_of(listed->data.promotions), three);
  const auto details = read_wb_promotion_details_list(R"({"data":{"promotions":[{"id":1},{"name":"n"},{"id":3}]}})");
  ASSERT_TRUE(details.has_value()) << details.error().text();
  EXPECT_EQ(ids_of(details->data.promotions), three);
  const auto products =
      read_wb_promotion_nomenclatures_list(R"({"data":{"nomenclatures":[{"id":1},{"price":5},{"id":3}]}})");
  ASSERT_TRUE(products.has_value()) << products.error().text();
  EXPECT_EQ(ids_of(products->data.nomenclatures), three);

  // Name and dates are optional too.
  EXPECT_EQ(listed->data.promotions[0].name, "");
  // The two readers differ on a missing date: a list entry holds an empty optional, the details an
  // empty string.
  EXPECT_EQ(listed->data.promotions[0].endDateTime, std::nullopt);
  EXPECT_EQ(details->data.promotions[0].name, "");
  EXPECT_EQ(details->data.promotions[0].startDateTime, "");
}

struct AnswerFailure {
  const char* name;
  const char* body;
  int which;  // 0 list, 1 details, 2 nomenclatures
  const char* message_start;
};

// Call it only for a body that fails to read, since error() on a result that holds a record is
// undefined behaviour.
std::string failure_text(const AnswerFailure& failure) {
  switch (failure.which) {
    case 0: return read_wb_promotions_list(failure.body).error().text();
    case 1: return read_wb_promotion_details_list(failure.body).error().text();
    default: return read_wb_promotion_nomenclatures_list(failure.body).error().text();
  }
}

// The three readers return different types, so the switch reduces them to one bool. A new value of
// which needs a case in all three helpers, or default takes it.
bool reads(const AnswerFailure& failure) {
  switch (failure.which) {
    case 0: return read_wb_promotions_list(failure.body).has_value();
    case 1: return read_wb_promotion_details_list(failure.body).has_value();
    default: return read_wb_promotion_nomenclatures_list(failure.body).has_value();
  }
}

// The failures of the records an answer left out, for the answers that read.
std::vector<json::LeftOutElement> left_out_of(const AnswerFailure& failure) {
  // value() throws when the answer did not read, so reads() has to hold first. The list is
  // returned by value because its answer is a temporary that ends with the statement.
  switch (failure.which) {
    case 0: return read_wb_promotions_list(failure.body).value().data.promotions.left_out;
    case 1: return read_wb_promotion_details_list(failure.body).value().data.promotions.left_out;
    default: return read_wb_promotion_nomenclatures_list(failure.body).value().data.nomenclatures.left_out;
  }
}


TEST(PromotionCalendarAnswers, AFaultOfARecordLeavesThatRecordOut) {
  // Each body holds one record with one fault. The date without an offset stops where more text is
  // still expected, hence the premature end. A null for advantages is a fault, although leaving
  // the key out gives an empty list.
  const AnswerFailure cases[] = {
      {"date without offset",
       ENTRY(R"("id":1,"name":"n","startDateTime":"2025-03-01T00:00:00","endDateTime":"2025-03-01T00:00:00Z")"), 0,
       "premature end of input"},
      {"counter 12.5", DETAILS(R"("inPromoActionTotal":12.5)"), 1, "invalid type: floating point `12.5`"},
      {"advantages null", DETAILS(R"("advantages":null)"), 1, "invalid type: null"},
      {"price as text", R"({"data":{"nomenclatures":[{"id":1,"inAction":true,"price":"10","planPrice":1}]}})", 2,
       "invalid type: string"},
      {"null entry", R"({"data":{"promotions":[null]}})", 0, "invalid type: null"},
  };
  for (const AnswerFailure& failure : cases) {
    SCOPED_TRACE(failure.name);
    ASSERT_TRUE(reads(failure));
    const std::vector<json::LeftOutElement> left_out = left_out_of(failure);
    ASSERT_EQ(left_out.size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(left_out.front().error.message.rfind(failure.message_start, 0), 0u) << left_out.front().error.message;
  }
}

TEST(PromotionCalendarAnswers, AFaultOfTheAnswerFailsItWholeWithItsPlace) {
  // These faults lie outside any single record, so the whole read fails. The empty message start
  // of the last row matches any text; that row checks only that an empty body does not read.
  const AnswerFailure cases[] = {
      {"null promotions", R"({"data":{"promotions":null}})", 0, "invalid type: null, expected a sequence"},
      {"null data", R"({"data":null})", 0, "invalid type: null, expected struct WBPromotionsData"},
      {"trailing", R"({"data":{"promotions":[]}} x)", 0, "trailing characters"},
      {"empty body", "", 0, ""},
  };
  for (const AnswerFailure& failure : cases) {
    SCOPED_TRACE(failure.name);
    ASSERT_FALSE(reads(failure));
    const std::string text = failure_text(failure);
    EXPECT_EQ(text.rfind(failure.message_start, 0), 0u) << text;
    if (failure.body[0] != '\0') {
      EXPECT_NE(text.find(" at line 1 column "), std::string::npos) << text;
    }
  }
}

TEST(WBPromotionDetails, DefaultsAndDatesAsReceived) {
  for (const char* description : {R"("description":null,)", ""}) {
    const std::string body = std::string(R"({"data":{"promotions":[{"id":5,"name":"n",)") + description +
                             R"("startDateTime":"05.06.2023","endDateTime":"x"}]}})";
    const auto read = read_wb_promotion_details_list(body);
    ASSERT_TRUE(read.has_value()) << read.error().text();
    const WBPromotionDetails& details = read->data.promotions.at(0);
    EXPECT_FALSE(details.description.has_value());
    EXPECT_EQ(details.exceptionProductsCount, 0);
    // Defaults are written in full, and a null description gives the same output as an absent one.
    // The dates 05.06.2023 and x pass through unparsed, whereas a list entry with a date lacking
    // its offset is left out.
    EXPECT_EQ(write_wb_promotion_details(read->data.promotions),
              R"([{"id":5,"name":"n","description":null,"advantages":[],"startDateTime":"05.06.2023",)"
              R"("endDateTime":"x","inPromoActionLeftovers":0,"inPromoActionTotal":0,"notInPromoActionLeftovers":0,)"
              R"("notInPromoActionTotal":0,"participationPercentage":0,"type":"","exceptionProductsCount":0,"ranging":[]}])");
  }
}

TEST(WBPromotionNomenclature, DefaultsAndRealPrices) {
  const auto read = read_wb_promotion_nomenclatures_list(
      R"({"data":{"nomenclatures":[{"id":162579635,"inAction":true,"price":1500,"planPrice":1000}]}})");
  ASSERT_TRUE(read.has_value()) << read.error().text();
  const WBPromotionNomenclature& product = read->data.nomenclatures.at(0);
  EXPECT_EQ(product.discount, 0);
  EXPECT_EQ(product.planDiscount, 0);
  EXPECT_EQ(product.currencyCode, "");
  // Prices are doubles, so the whole number 1500 is written back as 1500.0, while the integer
  // discounts are written as 0.
  EXPECT_EQ(write_wb_promotion_nomenclatures(read->data.nomenclatures),
            R"([{"id":162579635,"inAction":true,"price":1500.0,"currencyCode":"","planPrice":1000.0,"discount":0,"planDiscount":0}])");
}

}  // namespace
}  // namespace quillon::market
