// Writing: texts, containers, enumerations, the pretty layout and the one failing case, paths.

#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/writer.h"
#include "tests/core/json/json_test_records.h"

namespace quillon::json {
namespace {

using test_records::DbOpenFailed;
using test_records::Everything;
using test_records::MigrationFailed;
using test_records::R;
using test_records::Reason;
using test_records::Severity;
using test_records::Side;

TEST(JsonWrite, TextsEscapeOnlyWhatTheyMust) {
  // The length 13 counts bytes, and é takes two of them (C3 A9).
  const std::string text = std::string("\t\n/\xC3\xA9\x01\x7F\"\\\b\f\r\x1F", 13);
  EXPECT_EQ(write(text).value(), "\"\\t\\n/\xC3\xA9\\u0001\x7F\\\"\\\\\\b\\f\\r\\u001f\"");
  // The length 3 is needed because a string built from the literal alone would end at the zero
  // byte.
  EXPECT_EQ(write(std::string("a\0b", 3)).value(), "\"a\\u0000b\"");
  EXPECT_EQ(write(std::string("Основной")).value(), "\"Основной\"");
  // The literal is split because b is a hex digit and would be read as part of the \xFF escape.
  // The byte FF cannot occur in UTF-8, so U+FFFD (EF BF BD) takes its place and the write still
  // succeeds.
  EXPECT_EQ(write(std::string("a\xFF" "b")).value(), "\"a\xEF\xBF\xBD" "b\"");
  // E2 82 begins a three-byte character whose last byte is missing. The two bytes together give
  // one replacement character, not two.
  EXPECT_EQ(write(std::string("cut \xE2\x82")).value(), "\"cut \xEF\xBF\xBD\"");
}

TEST(JsonWrite, ACheckedTextIsQuotedAsAnyText) {
  // Each sample is well-formed UTF-8, so both functions must give the same bytes. The empty string
  // covers the case with nothing between the quotes.
  for (const std::string text : {std::string("\t\n/\xC3\xA9\x01\x7F\"\\\b\f\r\x1F", 13), std::string("a\0b", 3),
                                 std::string("Основной"), std::string("ООО «Ромашка» \"Север\""), std::string()}) {
    std::string any;
    append_quoted(any, text);
    std::string checked;
    append_quoted_utf8(checked, text);
    EXPECT_EQ(checked, any);
  }
}

// A bad byte in a path is an error, where the same byte in a text is replaced: a replaced byte
// would name a different file.
TEST(JsonWrite, APathThatIsNotUtf8FailsTheWholeWrite) {
  Everything record;
  record.path = std::filesystem::path("/tmp/a\xFF");
  const auto written = write(record);
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().message, "path contains invalid UTF-8 characters");
  // The first record is fine and the second is not, yet no text comes back for the list, in the
  // pretty layout too.
  EXPECT_FALSE(write(std::vector<Everything>{Everything{}, record}, Layout::pretty).has_value());
  record.path = "/tmp/a b/é.csv";
  EXPECT_NE(write(record).value().find(R"("path":"/tmp/a b/é.csv")"), std::string::npos);
}

TEST(JsonWrite, MapsAndAnyValuesAreWrittenInByteOrderOfKeys) {
  // Keys compare as unsigned bytes: A is 41, a is 61, b is 62 and Б starts with D0, so Б comes
  // last.
  const std::map<std::string, std::int64_t> map = {{"b", 1}, {"a", 2}, {"Б", 3}, {"A", 0}};
  EXPECT_EQ(write(map).value(), R"({"A":0,"a":2,"b":1,"Б":3})");

  // The key b stands twice and the later value, 3, is kept. The inner object is sorted as well,
  // and 1.0 stays a float instead of becoming 1.
  const auto value = read<Value>(R"({"b":1,"a":{"d":1.0,"c":2},"b":3})", Use::stored_data);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(write(*value).value(), R"({"a":{"c":2,"d":1.0},"b":3})");
  // The largest unsigned and smallest signed 64-bit integers keep every digit. -0 and 1e2 become
  // floats, written -0.0 and 100.0, while a plain 0 stays an integer.
  const auto numbers = read<Value>("[18446744073709551615,-9223372036854775808,-0,1e2,0]", Use::stored_data);
  ASSERT_TRUE(numbers.has_value());
  EXPECT_EQ(write(*numbers).value(), "[18446744073709551615,-9223372036854775808,-0.0,100.0,0]");
}

TEST(JsonWrite, RecordFieldsInDeclarationOrderWithNullForNone) {
  Everything record;
  record.text = "t";
  record.severity = Severity::critical;
  record.period = {"2025-01-01", "2025-01-31"};
  // The field is set here but missing from the expected text. The read of {"secret":"s"} further
  // down shows that it is still taken from input.
  record.secret = "never written";
  record.nested = R{4, "", std::nullopt};
  record.reason = Reason{MigrationFailed{7, "x"}};
  record.any = Value::Array{Value(nullptr), Value(true)};
  // Fields left unset are written with their defaults, and an empty optional such as `at` becomes
  // null. In `reason` the kind comes before the variant's own fields.
  EXPECT_EQ(write(record).value(),
            R"({"text":"t","flag":false,"i64":0,"i32":0,"i16":0,"u8":0,"u32":0,"u64":0,"f64":0.0,)"
            R"("at":null,"path":"","list":[],"nested":{"id":4,"name":"","note":null},"labels":{},)"
            R"("extra":{},"any":[null,true],"severity":"critical","period":["2025-01-01","2025-01-31"],)"
            R"("reason":{"kind":"migration_failed","version":7,"message":"x"}})");
  EXPECT_EQ(write(Reason{DbOpenFailed{"locked"}}).value(), R"({"kind":"db_open_failed","message":"locked"})");
  EXPECT_EQ(write(Reason{test_records::IntegrityFailed{}}).value(), R"({"kind":"integrity_failed"})");
  EXPECT_EQ(write(Severity::low).value(), R"("low")");
  EXPECT_EQ(read<Everything>(R"({"secret":"s"})", Use::stored_data).value().secret, "s");
  // An empty optional here drops its key altogether, unlike `note` in the nested record above,
  // which is written as null.
  EXPECT_EQ(write(test_records::Sparse{1, std::nullopt}).value(), R"({"id":1})");
  EXPECT_EQ(write(test_records::Sparse{1, "x"}).value(), R"({"id":1,"error":"x"})");
}

TEST(JsonWrite, ListsMarkedSoAreLeftOutWhenEmpty) {
  using test_records::Filter;
  EXPECT_EQ(write(Filter{}).value(), "{}");
  EXPECT_EQ(write(Filter{{"2024-01-01"}, {}}).value(), R"({"days":["2024-01-01"]})");
  // With the first list left out, the object must not begin with a comma.
  EXPECT_EQ(write(Filter{{}, {5, 6}}).value(), R"({"codes":[5,6]})");
  EXPECT_EQ(write(Filter{{"d"}, {5}}).value(), R"({"days":["d"],"codes":[5]})");
}

TEST(JsonWrite, RecordsShareFieldsOfOneBaseStruct) {
  test_records::Campaign campaign;
  campaign.id = 7;
  campaign.views = 3;
  EXPECT_EQ(write(campaign).value(), R"({"id":7,"views":3,"spend":0.0})");
  const auto product = read<test_records::Product>(R"({"name":"p","views":2,"spend":1.5})", Use::stored_data);
  ASSERT_TRUE(product.has_value()) << product.error().text();
  EXPECT_EQ(product->views, 2);
  EXPECT_EQ(product->spend, 1.5);
  // `spend` is missing too, but the error names `views`, the earlier of the two.
  EXPECT_EQ(read<test_records::Product>(R"({"name":"p"})", Use::stored_data).error().message,
            "missing field `views`");
  // The expected length 3 counts the shared fields `views` and `spend` along with `id`.
  EXPECT_EQ(read<test_records::Campaign>("[1]", Use::stored_data).error().message,
            "invalid length 1, expected struct Campaign with 3 elements");
}

TEST(JsonWrite, PrettyLayoutIndentsByTwoAndKeepsEmptyContainersShut) {
  const auto value = read<Value>(R"({"a":1,"b":[],"c":[{"d":null}],"e":{}})", Use::stored_data);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(write(*value, Layout::pretty).value(),
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [],\n"
            "  \"c\": [\n"
            "    {\n"
            "      \"d\": null\n"
            "    }\n"
            "  ],\n"
            "  \"e\": {}\n"
            "}");
  EXPECT_EQ(write(std::vector<std::int64_t>{}, Layout::pretty).value(), "[]");
  EXPECT_EQ(write(std::vector<std::int64_t>{1, 2}, Layout::pretty).value(), "[\n  1,\n  2\n]");
}

TEST(JsonWrite, WhatIsWrittenReadsBackToTheSameText) {
  // The input leaves out fields such as `i64` and gives the label z before a, so the first write
  // already differs from it. The check therefore compares one written text with the next, not with
  // this input.
  const auto once = read<Everything>(
      R"({"text":"é\n","flag":true,"i16":-7,"u8":200,"at":"2024-03-05T10:07:09.000120Z",)"
      R"("list":[{"id":1,"note":"n"}],"labels":{"z":"1","a":"2"},"extra":{"k":[1,{"b":2,"a":1}]},)"
      R"("any":{"x":1.5},"severity":"high","reason":{"kind":"db_open_failed","message":"m"}})",
      Use::stored_data);
  ASSERT_TRUE(once.has_value()) << once.error().text();
  for (const Layout layout : {Layout::compact, Layout::pretty}) {
    const std::string text = write(*once, layout).value();
    const auto again = read<Everything>(text, Use::stored_data);
    ASSERT_TRUE(again.has_value()) << again.error().text();
    EXPECT_EQ(write(*again, layout).value(), text);
  }
}

TEST(JsonEnumeration, NamesOrAnObjectWithTheNameAndNull) {
  EXPECT_EQ(read<Severity>(R"("high")", Use::answer_text).value(), Severity::high);
  EXPECT_EQ(read<Severity>(R"({"critical":null})", Use::answer_text).value(), Severity::critical);
  struct Case {
    const char* text;
    const char* error;
  };
  // Columns count from 1. In "medium" the error stands at the closing quote, column 8; in
  // {"low":1} it stands at the 1. With two keys it stands at column 11, the end of the first null,
  // where the object should have closed.
  const Case cases[] = {
      {R"("medium")", "unknown variant `medium`, expected one of `low`, `high`, `critical` at line 1 column 8"},
      {"1", "expected value at line 1 column 1"},
      {"true", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
      {"[\"low\"]", "expected value at line 1 column 1"},
      {R"({"low":1})", "invalid type: integer `1`, expected unit at line 1 column 8"},
      {R"({"low":null,"high":null})", "expected value at line 1 column 11"},
  };
  for (const auto& c : cases) {
    const auto read_back = read<Severity>(c.text, Use::answer_text);
    ASSERT_FALSE(read_back.has_value()) << c.text;
    EXPECT_EQ(read_back.error().text(), c.error);
  }
  // Two names are joined by "or", without the "one of" used for three. An error for arguments
  // carries no line and column here.
  EXPECT_EQ(read<Side>(R"("up")", Use::arguments).error().text(),
            "unknown variant `up`, expected `left` or `right`");
}

TEST(JsonEnumeration, DataVariantsAreChosenByTheirKindWhereverItStands) {
  // The kind comes last, so the variant is known only after its other fields have gone by. A null
  // `version` is accepted.
  const auto later = read<Reason>(R"({"message":"m","version":null,"kind":"migration_failed"})", Use::stored_data);
  ASSERT_TRUE(later.has_value()) << later.error().text();
  ASSERT_TRUE(std::holds_alternative<MigrationFailed>(*later));
  EXPECT_EQ(std::get<MigrationFailed>(*later).message, "m");
  // A missing field is reported at the last character before the closing brace: column 14 of 15
  // here.
  EXPECT_EQ(read<Reason>(R"({"message":"m"})", Use::stored_data).error().text(),
            "missing field `kind` at line 1 column 14");
  EXPECT_EQ(read<Reason>(R"({"kind":"gone","message":"m"})", Use::stored_data).error().text(),
            "unknown variant `gone`, expected one of `db_open_failed`, `migration_failed`, `integrity_failed` "
            "at line 1 column 14");
  // A field the chosen variant does not have, `extra`, is ignored.
  EXPECT_TRUE(std::holds_alternative<test_records::IntegrityFailed>(
      read<Reason>(R"({"kind":"integrity_failed","extra":1})", Use::stored_data).value()));
  EXPECT_EQ(read<Reason>(R"({"kind":"db_open_failed"})", Use::stored_data).error().text(),
            "missing field `message` at line 1 column 24");
}

}  // namespace
}  // namespace quillon::json
