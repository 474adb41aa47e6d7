/*
 * Checks how pages of camel-case detail report rows are read, and how loosely written numbers in
 * them are taken. A row that does not read is left out with its error while the page itself
 * succeeds, so outcome_of looks at both places and read_page returns only the kept rows. The
 * number tests go through the whole path: for_pay builds a one-row page, reads it, converts the
 * row to the snake-case form and returns ppvz_for_pay. The last test also drives
 * read_lenient_number directly on a reader.
 */
#include "market/records/finance/detail_report_item_v1.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/reader.h"
#include "market/records/finance/lenient_number.h"
#include "market/records/finance/v1_conversion.h"
#include "tests/market/records/distinct_values.h"
#include "tests/market/records/finance/report_fields_test_support.h"
#include "tests/market/records/fixture_file.h"
#include "tests/market/records/published_variants.h"

namespace quillon::market {
namespace {

using namespace testing;

// The page's failure, else that of the first row it left out for not reading.
std::string outcome_of(std::string_view body) {
  const auto rows = read_wb_detail_report_item_v1_list(body);
  // The two kinds of failure come out alike, so a message in the tables below does not tell
  // whether the page or just one row failed.
  if (!rows) return rows.error().message;
  return rows->left_out.empty() ? "read" : rows->left_out.front().error.message;
}

std::vector<WBDetailReportItemV1> read_page(std::string_view body) {
  // Rows that were left out are dropped without failing the expectation; they only make the list
  // shorter, so callers check the size.
  auto rows = read_wb_detail_report_item_v1_list(body);
  EXPECT_TRUE(rows.has_value()) << body << ": " << rows.error().text();
  return rows.value_or(std::vector<WBDetailReportItemV1>{});
}

// Whether every field of the row is absent: it converts into a snake-case row of nones.
bool all_absent(WBDetailReportItemV1 row) {
  // The conversion consumes its argument; taking the row by value leaves the caller's own row as
  // it was.
  return v1_to_detail_report_item(std::move(row)) == WBDetailReportItem{};
}

TEST(WBDetailReportItemV1, EveryPublishedAnswerReads) {
  // Paths ending in none of the three names tested fall through to salePercent, so a case for a
  // further field needs a line here.
  const auto held_at = [](const std::vector<WBDetailReportItemV1>& rows, std::string_view path) {
    const WBDetailReportItemV1& row = rows.at(0);
    if (path.ends_with("quantity")) return held_text(row.quantity);
    if (path.ends_with("deliveryAmount")) return held_text(row.deliveryAmount);
    if (path.ends_with("returnAmount")) return held_text(row.returnAmount);
    return held_text(row.salePercent);
  };
  const VariantCase cases[] = {
      {"0.quantity", Variant::largest_exact, largest_exact_text},
      {"0.deliveryAmount", Variant::largest_exact, largest_exact_text},
      {"0.returnAmount", Variant::largest_exact, largest_exact_text},
      {"0.salePercent", Variant::largest_exact, largest_exact_text},
      {"0.salePercent", Variant::absent, "none"},
  };
  expect_each_variant_reads(wb_fixture("finance/api.finance.v1.sales-reports.detailed.json"), cases,
                            read_wb_detail_report_item_v1_list, held_at);
}

TEST(WBDetailReportItemV1, APageIsOneArrayOfRows) {
  EXPECT_TRUE(read_page("[]").empty());
  EXPECT_TRUE(read_page(" [ ] ").empty());
  // A repeated key is accepted here, unlike in the snake-case row, where it is an error. The value
  // of an unknown key such as "z" is skipped but must still be well formed. quantity takes
  // 3000000000, beyond 32 bits, but neither quantity nor salePercent takes a fraction.
  const struct {
    std::string_view body;
    std::string_view outcome;
  } cases[] = {
      {"[] x", "trailing characters"},
      {"{}", "invalid type: map, expected a sequence"},
      {"[null]", "invalid type: null, expected struct WBDetailReportItemV1"},
      {"[5]", "invalid type: integer `5`, expected struct WBDetailReportItemV1"},
      {R"(["x"])", "invalid type: string \"x\", expected struct WBDetailReportItemV1"},
      {R"([{"reportId":null,"reportId":1}])", "read"},
      {R"([{"z":{"a":[1,{"b":null}]}}])", "read"},
      {R"([{"z":[1,}}])", "expected value"},
      {R"([{"nmId":"123"}])", "invalid type: string \"123\", expected i64"},
      {R"([{"quantity":3000000000}])", "read"},  // published without a bound
      {R"([{"quantity":2147483647},{"quantity":-5}])", "read"},
      {R"([{"quantity":1.5}])", "invalid type: floating point `1.5`, expected i64"},
      {R"([{"salePercent":25.5}])", "invalid type: floating point `25.5`, expected i64"},
      {R"([{"srvDbs":1}])", "invalid type: integer `1`, expected a boolean"},
      {R"([{"isB2b":"true"}])", "invalid type: string \"true\", expected a boolean"},
      {R"([{"sku":123}])", "invalid type: integer `123`, expected a string"},
      {R"([{"title":5}])", "invalid type: integer `5`, expected a string"},
      {"", "EOF while parsing a value"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of(c.body), c.outcome) << c.body;
}

TEST(WBDetailReportItemV1, UnknownKeysAndShortArraysLeaveFieldsAbsent) {
  // Keys match by exact spelling, so a capital first letter or the snake-case form counts as
  // unknown and is skipped.
  for (const std::string_view body : {R"([{}])", R"([{"ReportId":1,"rrd_id":2}])", R"([{"nm_id":5,"NmId":6}])", "[[]]"}) {
    const auto rows = read_page(body);
    ASSERT_EQ(rows.size(), 1u) << body;
    EXPECT_TRUE(all_absent(rows[0])) << body;
  }
  std::string nulls = "[[null";
  // The first null is already in the text, so counting from 1 gives exactly one null per
  // camel-case name. One more, added further down, is too many for the row.
  for (std::size_t i = 1; i < report_field_names(&ReportField::camel).size(); ++i) nulls += ",null";
  const auto all_null = read_page(nulls + "]]");
  ASSERT_EQ(all_null.size(), 1u);
  EXPECT_TRUE(all_absent(all_null[0]));
  EXPECT_EQ(outcome_of(nulls + ",null]]"), "trailing characters");

  // An array fills the fields in declaration order and may stop early: two values set reportId and
  // dateFrom, and dateTo stays absent.
  const auto two = read_page(R"([[1,"2025-01-01"]])");
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].reportId, 1);
  EXPECT_EQ(two[0].dateFrom, "2025-01-01");
  EXPECT_FALSE(two[0].dateTo.has_value());
  EXPECT_EQ(read_page(R"([{"salePercent":25}])")[0].salePercent, 25);
  // Field numbers start at 0 here, whereas the matcher of the snake-case row gives its first key
  // 1.
  EXPECT_EQ(match_wb_detail_report_item_v1_field("reportId"), 0u);
  EXPECT_EQ(match_wb_detail_report_item_v1_field("salePricePromocodeDiscountPrc"), 88u);
  EXPECT_EQ(match_wb_detail_report_item_v1_field("report_id"), std::nullopt);
}

TEST(WBDetailReportItemV1, ThePublishedShapedPageReads) {
  const auto rows = read_page(wb_fixture("finance/api.finance.v1.sales-reports.detailed.json"));
  // The reader leaves out rows that fail, so this count also shows that three rows were kept.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].rrdId, 1232610467);
  EXPECT_EQ(rows[0].forPay, 376.99);
  EXPECT_EQ(rows[0].vendorCode, "MAB123");
  EXPECT_EQ(rows[2].rrdId, 1232610469);
  EXPECT_FALSE(rows[2].nmId.has_value());

  const auto all = distinct_row(WBDetailReportItemV1::json_table());
  EXPECT_EQ(outcome_of("[" + all.positional + "]"), "read");
}

// `forPay` of a one-row page, as the snake-case row's `ppvz_for_pay` after conversion.
std::optional<double> for_pay(std::string_view value) {
  auto rows = read_page("[{\"forPay\":" + std::string(value) + "}]");
  // A value of the wrong kind leaves the page without its row, and rows[0] would then be out of
  // range. None therefore comes back both for that and for a value read as absent.
  if (rows.size() != 1) return std::nullopt;
  return v1_to_detail_report_item(std::move(rows[0])).ppvz_for_pay;
}

TEST(LenientNumber, NumbersAndNumericTextsAreRead) {
  const struct {
    std::string_view value;
    double read;
  } cases[] = {
      {"12", 12.0}, {"-3", -3.0}, {"1e3", 1000.0}, {"-0", 0.0},
      {R"("\u00a012.5 ")", 12.5}, {R"("\u300012.5\u2029")", 12.5}, {"\"\\t\\r\\n 7\\u0085\"", 7.0},
      {R"("1e3")", 1000.0}, {R"("+7")", 7.0}, {R"(".5")", 0.5}, {R"("1.")", 1.0}, {R"("-2.5E-1")", -0.25},
      {R"("376.99")", 376.99}, {R"("007")", 7.0}, {R"("1e400")", INFINITY}, {R"("-1e-400")", 0.0},
      {R"("inf")", INFINITY}, {R"("+Infinity")", INFINITY}, {R"("-Infinity")", -INFINITY}, {R"("iNf")", INFINITY},
  };
  for (const auto& c : cases) {
    const auto read = for_pay(c.value);
    ASSERT_TRUE(read.has_value()) << c.value;
    EXPECT_EQ(*read, c.read) << c.value;
    // -0.0 equals 0.0, so the sign needs its own check: both -0 and "-1e-400" must arrive as
    // positive zero.
    EXPECT_EQ(std::signbit(*read), std::signbit(c.read)) << c.value;
  }
  // NaN never compares equal, so it cannot stand in the table above.
  for (const std::string_view nan : {R"("nan")", R"("NaN")", R"("-nan")"}) {
    const auto read = for_pay(nan);
    ASSERT_TRUE(read.has_value()) << nan;
    EXPECT_TRUE(std::isnan(*read)) << nan;
  }
  // Values that are not finite are held in the row but written as null, so the text matches that
  // of a row of nones.
  WBDetailReportItem not_finite;
  not_finite.ppvz_for_pay = for_pay(R"("nan")");
  not_finite.retail_amount = for_pay(R"("-Infinity")");
  EXPECT_EQ(json::write(not_finite).value(), json::write(WBDetailReportItem{}).value());
}

TEST(LenientNumber, TextsThatAreNoNumberGiveAbsent) {
  for (const std::string_view value :
       {"null", R"("")", R"("  ")", R"("1,5")", R"("1 000")", R"("12р")", R"("0x10")", R"("1e")", R"x("nan(1)")x",
        R"("\u200b1")", R"("+-1")", R"(".")", R"("e5")", R"("infinit")", R"("1e+")", R"("١")"}) {
    EXPECT_EQ(for_pay(value), std::nullopt) << value;
  }
}

TEST(LenientNumber, OtherKindsFailTheRow) {
  // The kinds refused share this ending; only the part naming what was found differs. A broken
  // token such as `nul` is a syntax error and gets no such ending.
  const std::string expectation = ", expected a number, a string containing a number, null, or an empty string";
  EXPECT_EQ(outcome_of(R"([{"forPay":true}])"), "invalid type: boolean `true`" + expectation);
  EXPECT_EQ(outcome_of(R"([{"forPay":[]}])"), "invalid type: sequence" + expectation);
  EXPECT_EQ(outcome_of(R"([{"forPay":{}}])"), "invalid type: map" + expectation);
  EXPECT_EQ(outcome_of(R"([{"forPay":nul}])"), "expected ident");
  EXPECT_EQ(outcome_of(R"([{"isKgvpV2":1,"paymentSchedule":"0"}])"), "read");

  // Read on its own, the value ends where its token ends.
  json::Reader reader(R"( " 1e3 ",5)", json::Use::answer_text);
  std::optional<double> value;
  // The blank before the opening quote is skipped and those inside the quotes are trimmed. Reading
  // stops right after the closing quote, which leaves the comma for whoever reads on.
  ASSERT_TRUE(read_lenient_number(reader, value));
  EXPECT_EQ(value, 1000.0);
  EXPECT_EQ(reader.peek(), ',');
}

}  // namespace
}  // namespace quillon::market
