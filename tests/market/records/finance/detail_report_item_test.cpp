/*
 * Checks how snake-case detail report rows are read from JSON and written back: which texts read,
 * which message a refused one gives, and the exact text a row becomes. outcome_of turns a read
 * into one comparable string, read_rows gives the rows themselves, and written with field_text
 * cuts a single field out of a written row. Key order is taken from declared_keys, so the layout
 * checks follow the shared field list instead of a copy of it. Several tests close the loop by
 * writing rows, reading them back and comparing.
 */
#include "market/records/finance/detail_report_item.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/market/records/distinct_values.h"
#include "tests/market/records/finance/report_fields_test_support.h"
#include "tests/market/records/fixture_file.h"
#include "tests/market/records/published_variants.h"

namespace quillon::market {
namespace {

using namespace testing;

// The kept row's keys in declaration order.
const std::vector<std::string_view> declared_keys = report_field_names(&ReportField::snake);

// `text` owns its characters while `outcome` only views them, so it must be set from something
// that outlives the case, such as a string literal.
struct Case {
  std::string text;
  std::string_view outcome;  // the error message, or "read"
};

// Gives the message without the position that error().text() adds, so the case tables need not
// count lines and columns.
std::string outcome_of(std::string_view text) {
  const auto rows = read_wb_detail_report_items(text);
  return rows ? "read" : rows.error().message;
}

std::string written(const WBDetailReportItem& row) {
  std::string out;
  write_wb_detail_report_item(row, out);
  return out;
}

std::vector<WBDetailReportItem> read_rows(std::string_view text) {
  auto rows = read_wb_detail_report_items(text);
  // The streamed operands run only when the expectation fails, so error() is not asked of a list
  // that did read. A failure does not end the test: the caller goes on with an empty list, so
  // assert the size before indexing a row.
  EXPECT_TRUE(rows.has_value()) << text << ": " << rows.error().text();
  return rows.value_or(std::vector<WBDetailReportItem>{});
}

TEST(WBDetailReportItem, EveryPublishedAnswerReads) {
  // Picks the field by the end of the path. A path that matches none of the four tests falls
  // through to sale_percent, so a case for another field needs its own line here.
  const auto held_at = [](const std::vector<WBDetailReportItem>& rows, std::string_view path) {
    const WBDetailReportItem& row = rows.at(0);
    if (path.ends_with("quantity")) return held_text(row.quantity);
    if (path.ends_with("delivery_amount")) return held_text(row.delivery_amount);
    if (path.ends_with("return_amount")) return held_text(row.return_amount);
    if (path.ends_with("report_type")) return held_text(row.report_type);
    return held_text(row.sale_percent);
  };
  // quantity appears twice: once holding the largest exact value and once missing, where the held
  // text must be "none".
  const VariantCase cases[] = {
      {"0.quantity", Variant::largest_exact, largest_exact_text},
      {"0.delivery_amount", Variant::largest_exact, largest_exact_text},
      {"0.return_amount", Variant::largest_exact, largest_exact_text},
      {"0.sale_percent", Variant::largest_exact, largest_exact_text},
      {"0.report_type", Variant::largest_exact, largest_exact_text},
      {"0.quantity", Variant::absent, "none"},
  };
  expect_each_variant_reads(wb_fixture("statistics/api.v5.supplier.reportDetailByPeriod.json"), cases,
                            read_wb_detail_report_items, held_at);
}

TEST(WBDetailReportItem, FaultsFailTheWholeList) {
  // One bad row refuses the whole list, even after a good one, as `[{"nm_id":1},null]` shows.
  // Integers are bounded by 64 bits: 2147483648, one past the 32-bit range, reads, while
  // 9223372036854775808, one past the largest i64, does not. A repeated declared key fails even if
  // its first value was null, and 12.0 is refused for an integer although it is whole.
  const Case cases[] = {
      {R"([{"nm_id":null,"nm_id":5}])", "duplicate field `nm_id`"},
      {R"([{"quantity":2147483648}])", "read"},  // published without a bound
      {R"([{"quantity":-2147483649}])", "read"},
      {R"([{"quantity":9223372036854775808}])", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"nm_id":9223372036854775808}])", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"nm_id":"123"}])", "invalid type: string \"123\", expected i64"},
      {R"([{"nm_id":""}])", "invalid type: string \"\", expected i64"},
      {R"([{"nm_id":12.0}])", "invalid type: floating point `12.0`, expected i64"},
      {R"([{"retail_amount":"100"}])", "invalid type: string \"100\", expected f64"},
      {R"([{"srv_dbs":1}])", "invalid type: integer `1`, expected a boolean"},
      {R"([{"is_kgvp_v2":true}])", "invalid type: boolean `true`, expected f64"},
      {R"([{"sticker_id":5}])", "invalid type: integer `5`, expected a string"},
      {R"([{"nm_id":1},null])", "invalid type: null, expected struct WBDetailReportItem"},
      {"{}", "invalid type: map, expected a sequence"},
      {"[] x", "trailing characters"},
      {"[[5,]]", "trailing comma"},
      {"", "EOF while parsing a value"},
      {"[", "EOF while parsing a list"},
      {R"([{"nm_id":nul}])", "expected ident"},
      {R"([{"x":[1,}])", "expected value"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of(c.text), c.outcome) << c.text;

  // Columns count from 1 and the error points at the last character of the refused value: in
  // `{"nm_id":"x"}` the closing quote of "x" is column 12.
  const auto failed = read_wb_detail_report_items("[\n{\"nm_id\":\"x\"}\n]");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().text(), "invalid type: string \"x\", expected i64 at line 2 column 12");
}

TEST(WBDetailReportItem, ARowOfNonesIsWrittenWithEveryKeyInOrder) {
  std::string expected = "{";
  // `expected` holds only the brace, size 1, before the first key, so that key gets no comma and
  // each later one does.
  for (const auto key : declared_keys) expected += (expected.size() > 1 ? ",\"" : "\"") + std::string(key) + "\":null";
  expected += "}";
  EXPECT_EQ(written(WBDetailReportItem{}), expected);

  std::string list;
  write_wb_detail_report_items(std::vector<WBDetailReportItem>(2), list);
  EXPECT_EQ(list, "[" + expected + "," + expected + "]");
  std::string empty;
  write_wb_detail_report_items({}, empty);
  EXPECT_EQ(empty, "[]");

  // Field numbers start at 1 here: the first declared key matches as 1, not 0. Keys match by exact
  // spelling, so the camel-case and upper-case forms below find nothing.
  for (std::size_t i = 0; i < std::size(declared_keys); ++i) {
    EXPECT_EQ(match_wb_detail_report_item_field(declared_keys[i]), i + 1) << declared_keys[i];
  }
  EXPECT_EQ(match_wb_detail_report_item_field("nmId"), std::nullopt);
  EXPECT_EQ(match_wb_detail_report_item_field("NM_ID"), std::nullopt);
}

// The text of one field in a written row: from its key up to the next key.
std::string field_text(std::string_view row_text, std::string_view key) {
  // `key` must be a declared one, since the code below steps to the key after it.
  const auto position = std::find(std::begin(declared_keys), std::end(declared_keys), key);
  const auto start = row_text.find("\"" + std::string(key) + "\":");
  // The last declared key has no successor, so its text runs to the closing brace, which size() -
  // 1 drops. That holds for a single written row; in a list, the end would also take in the row's
  // brace.
  const auto end = position + 1 == std::end(declared_keys)
                       ? row_text.size() - 1
                       : row_text.find(",\"" + std::string(position[1]) + "\":", start);
  return std::string(row_text.substr(start, end - start));
}

// The text of one field of a row that holds only `value`, e.g. `"retail_amount":1500.0`.
template <auto member, class T>
std::string member_written(T value, std::string_view key) {
  WBDetailReportItem row;
  row.*member = std::move(value);
  return field_text(written(row), key);
}

TEST(WBDetailReportItem, ValuesAreWrittenInTheirShortestForms) {
  // Whole numbers keep a ".0" so that they read back as reals, and zero keeps its sign. Very large
  // and very small values switch to an exponent: 1.5e-7 has one, 0.00001 does not. JSON has no
  // form for NaN or infinity, so both become null.
  const struct {
    double value;
    std::string_view text;
  } reals[] = {
      {1500, "1500.0"}, {0, "0.0"}, {-0.0, "-0.0"}, {1e16, "1e16"}, {1.5e-7, "1.5e-7"}, {0.00001, "0.00001"},
      {123456789012345680.0, "1.2345678901234568e17"}, {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& r : reals) {
    EXPECT_EQ(member_written<&WBDetailReportItem::retail_amount>(r.value, "retail_amount"),
              "\"retail_amount\":" + std::string(r.text));
  }
  EXPECT_EQ(member_written<&WBDetailReportItem::subject_name>(std::string("\t\x01у/\"\\"), "subject_name"),
            R"("subject_name":"\t\u0001у/\"\\")");
  EXPECT_EQ(member_written<&WBDetailReportItem::sale_dt>(std::string(), "sale_dt"), R"("sale_dt":"")");
  EXPECT_EQ(member_written<&WBDetailReportItem::srv_dbs>(true, "srv_dbs"), R"("srv_dbs":true)");

  WBDetailReportItem not_a_number;
  not_a_number.retail_amount = std::numeric_limits<double>::quiet_NaN();
  // NaN is not equal to itself, so the last comparison can hold only because the written null came
  // back as none.
  const auto back = read_rows("[" + written(not_a_number) + "]");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], WBDetailReportItem{});
}

TEST(WBDetailReportItem, KeyedAndPositionalFormsLeaveTheRestNone) {
  // An empty object and an empty array each make one row of nones, while an empty list makes no
  // row.
  EXPECT_EQ(read_rows("[{}]"), std::vector<WBDetailReportItem>(1));
  EXPECT_EQ(read_rows("[[]]"), std::vector<WBDetailReportItem>(1));
  EXPECT_EQ(read_rows("[]"), std::vector<WBDetailReportItem>{});

  WBDetailReportItem five;
  five.realizationreport_id = 5;
  EXPECT_EQ(read_rows("[[5]]"), std::vector<WBDetailReportItem>{five});

  const auto all = distinct_row(WBDetailReportItem::json_table());
  EXPECT_EQ(outcome_of("[" + all.positional + "]"), "read");
  // Dropping the row's closing bracket and adding `,1]]` gives the array one element more than
  // there are fields.
  EXPECT_EQ(outcome_of("[" + all.positional.substr(0, all.positional.size() - 1) + ",1]]"), "trailing characters");

  WBDetailReportItem nm;
  nm.nm_id = 123;
  EXPECT_EQ(read_rows(R"([{"nm_id":123,"nmId":5,"NM_ID":7,"extra":{"a":[1,{"b":null}]}}])"),
            std::vector<WBDetailReportItem>{nm});
}

TEST(WBDetailReportItem, ACamelCaseRowSetsOnlyTheKeysBothFormsShare) {
  const auto rows = read_rows(wb_fixture("finance/api.finance.v1.sales-reports.detailed.json"));
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    // Reading the written row as a free value lets the loop find the set fields by name, without
    // listing the members.
    auto shared = json::read<json::Value>(written(row), json::Use::stored_data).value();
    std::vector<std::string> set;
    for (const auto& [key, value] : object_of(shared)) {
      if (!value.is_null()) set.push_back(key);
    }
    EXPECT_EQ(set, (std::vector<std::string>{"deduction", "kiz", "penalty", "quantity", "srid"}));
  }
}

TEST(WBDetailReportItem, AFreeValueKeepsItsKindsAndSortsItsKeys) {
  // Inside a free value a repeated key is no fault: the last one wins, so "b" ends as 2. The
  // integer -0 is kept as the real -0.0, and 1.0, 1 and "1" stay three different values.
  const auto rows = read_rows(R"([{"suppliercontract_code":{"b":1,"a":[true,null],"c":-0,"b":2}},)"
                              R"({"suppliercontract_code":null},{"suppliercontract_code":[1.0,1,"1"]}])");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(member_written<&WBDetailReportItem::suppliercontract_code>(rows[0].suppliercontract_code,
                                                                        "suppliercontract_code"),
            R"("suppliercontract_code":{"a":[true,null],"b":2,"c":-0.0})");
  // A null leaves the field none instead of holding a null value.
  EXPECT_FALSE(rows[1].suppliercontract_code.has_value());
  EXPECT_EQ(member_written<&WBDetailReportItem::suppliercontract_code>(rows[1].suppliercontract_code,
                                                                        "suppliercontract_code"),
            R"("suppliercontract_code":null)");
  EXPECT_EQ(member_written<&WBDetailReportItem::suppliercontract_code>(rows[2].suppliercontract_code,
                                                                        "suppliercontract_code"),
            R"("suppliercontract_code":[1.0,1,"1"])");
}

TEST(WBDetailReportItem, KeptValuesNestAtMost127LevelsWhileSkippedOnesHaveNoBound) {
  const auto nested = [](std::string_view key, std::size_t depth) {
    return "[{\"" + std::string(key) + "\":" + std::string(depth, '[') + std::string(depth, ']') + "}]";
  };
  // The list and the row take two levels themselves, so 125 brackets reach 127 in all and 126 go
  // one too far.
  EXPECT_EQ(outcome_of(nested("suppliercontract_code", 125)), "read");
  EXPECT_EQ(outcome_of(nested("suppliercontract_code", 126)), "recursion limit exceeded");
  // An undeclared key's value is skipped, not kept, so the limit does not apply to it, even at
  // 200'000 levels.
  EXPECT_EQ(outcome_of(nested("undeclared", 126)), "read");
  EXPECT_EQ(outcome_of(nested("undeclared", 200'000)), "read");
  // Skipped text is still checked: after the last `[` comes `}`, where a value or `]` has to
  // stand.
  const std::string unclosed = "[{\"undeclared\":" + std::string(200'000, '[') + "}]";
  EXPECT_EQ(outcome_of(unclosed), "expected value");
}

TEST(WBDetailReportItem, ThePublishedRowReadsBackEqualAndIsWrittenTheSameEachTime) {
  const auto rows = read_rows(wb_fixture("statistics/api.v5.supplier.reportDetailByPeriod.json"));
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_EQ(row.rrd_id, 1232610467);
  EXPECT_EQ(row.ppvz_for_pay, 376.99);
  EXPECT_EQ(row.srv_dbs, true);
  EXPECT_EQ(row.is_legal_entity, false);
  // A published empty text stays an empty string, distinct from the none of a field without a
  // value.
  EXPECT_EQ(row.declaration_number, "");
  EXPECT_FALSE(row.suppliercontract_code.has_value());
  EXPECT_FALSE(row.country_name.has_value());

  // Equal rows alone would not show a change in layout, so the text of a second write is compared
  // as well.
  std::string first;
  write_wb_detail_report_items(rows, first);
  EXPECT_EQ(read_rows(first), rows);
  std::string second;
  write_wb_detail_report_items(read_rows(first), second);
  EXPECT_EQ(second, first);
  // `first` is a list, not a bare row; field_text still works because it holds one row and kiz is
  // not the last key.
  EXPECT_EQ(field_text(first, "kiz"),
            R"("kiz":"0102900000376311210G2CIS?ehge)S\u001d91002A\u001d92F9Qof4FDo/31Icm14kmtuVYQzLypxm3HWkC1vQ)"
            R"(/+pVVjm1dNAth1laFMoAGn7yEMWlTjxIe7lQnJqZ7TRZhlHQ==")");
}

TEST(WBDetailReportItem, EveryFieldSetReadsBackEqual) {
  const auto all = distinct_row(WBDetailReportItem::json_table());
  const auto rows = read_rows("[" + all.positional + "]");
  ASSERT_EQ(rows.size(), 1u);
  // The row was filled by position and is compared by name, so a value that landed in the wrong
  // field shows up. Comparing as json::Value leaves key order out of it.
  const auto by_keys = json::read<json::Value>(written(rows[0]), json::Use::stored_data).value();
  EXPECT_EQ(by_keys, json::Value(json::Value::Object(all.by_key.begin(), all.by_key.end())));
  EXPECT_EQ(read_rows("[" + written(rows[0]) + "]"), rows);
}

}  // namespace
}  // namespace quillon::market
