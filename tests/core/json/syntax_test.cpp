// Syntax faults, their messages and positions, truncation and nesting.

#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/value.h"
#include "tests/core/json/json_test_records.h"

namespace quillon::json {
namespace {

using test_records::Everything;
using test_records::R;

// Checks how read answers broken, truncated and deeply nested JSON. The function here reads into
// the generic Value, so that only syntax and nesting can fail, and gives "read" or the full error
// text for comparison with the tables. Other tests read the same kinds of text into records, where
// the rules of the fields apply as well. The default Use is answer_text; tests that need the
// stricter rules pass stored_data.
std::string failure_of_any(const std::string& text, Use use = Use::answer_text) {
  const auto read_back = read<Value>(text, use);
  return read_back ? "read" : read_back.error().text();
}

struct Failure {
  std::string text;
  // Holds "read" where the text must be accepted.
  std::string error;
};

TEST(JsonSyntax, FaultsNameTheirMessageAndPosition) {
  const Failure cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[\"a", "EOF while parsing a string at line 1 column 3"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"[nul", "EOF while parsing a value at line 1 column 4"},
      {"{\n  \"id\": x\n}", "expected value at line 2 column 9"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[-]", "invalid number at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"[1e]", "invalid number at line 1 column 4"},
      {"[01]", "invalid number at line 1 column 3"},
      {"[1.", "EOF while parsing a value at line 1 column 3"},
      {"[\"\\x\"]", "invalid escape at line 1 column 4"},
      {"[\"\\u12G4\"]", "invalid escape at line 1 column 7"},
      {"[\"\\u12", "EOF while parsing a string at line 1 column 6"},
      {"[\"a\x01\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
      {"[1e400]", "number out of range at line 1 column 6"},
      {"\"\xC3\x28\"", "read"},  // answer text is trusted to be valid UTF-8
  };
  // PrintToString escapes control bytes and invalid UTF-8, which would otherwise garble the
  // failure message.
  for (const auto& c : cases) EXPECT_EQ(failure_of_any(c.text), c.error) << testing::PrintToString(c.text);
}

TEST(JsonSyntax, OnlyTheFourWhiteSpaceCharactersAndNoComments) {
  // The no-break space is written as two literals, because a hex escape takes every hex digit that
  // follows and would swallow the 2.
  for (const std::string text : {"[1,/**/2]", "[1,\f2]", "[1,\v2]", "[1,\xC2\xA0" "2]", "[1,//\n2]"}) {
    const std::string error = failure_of_any(text);
    EXPECT_EQ(error.rfind("expected value", 0), 0u) << error;
  }
  // Space, tab, carriage return and line feed are accepted around any token and at both ends.
  EXPECT_EQ(failure_of_any(" \t\r\n[ 1 ,\t2 ]\r\n"), "read");
}

TEST(JsonSyntax, WordsThatAreNotNumbers) {
  for (const std::string text : {"NaN", "Infinity", "-Infinity", "+1", ".5"}) {
    const auto error = failure_of_any(text);
    // Either message passes: a leading minus can open a number, while the other texts begin with
    // characters that cannot open a value.
    EXPECT_TRUE(error.rfind("expected value", 0) == 0 || error.rfind("invalid number", 0) == 0)
        << text << ": " << error;
  }
}

// A document that uses every construct: every proper prefix must fail cleanly.
const std::string full_document =
    R"({"text":"a\"b\\c\u00e9\ud83d\ude00","flag":true,"i64":-9223372036854775808,"i32":7,)"
    R"("i16":-3,"u8":255,"u32":4294967295,"u64":18446744073709551615,"f64":-1.5e-7,)"
    R"("at":"2024-05-01T00:00:00.5+03:00","path":"/tmp/a b","list":[{"id":1},[2,"x",null]],)"
    R"("nested":{"id":3,"note":"n"},"labels":{"k":"v"},"extra":{"z":[1,2.0,{}],"a":null},)"
    R"("any":[true,false,null,"s",{"k":[]}],"severity":"high","period":["2025-01-01","2025-01-31"],)"
    R"("reason":{"message":"m","kind":"migration_failed","version":7},"secret":"s",)"
    R"("skipped":[{"deep":[1,{"x":"\u0041"}]}, -0.0e+1, "y"]})";

TEST(JsonSyntax, EveryProperPrefixOfAValidDocumentFails) {
  // The whole document must read first; otherwise the prefixes below might fail for a reason other
  // than being cut short.
  ASSERT_TRUE(read<Everything>(full_document, Use::stored_data).has_value())
      << read<Everything>(full_document, Use::stored_data).error().text();
  // The root is an object closed by the very last character, so no shorter prefix, the empty one
  // included, can be complete.
  for (std::size_t length = 0; length < full_document.size(); ++length) {
    // A copy of exactly the prefix, so that reading past it is caught by the sanitizers.
    const std::string prefix = full_document.substr(0, length);
    const auto as_record = read<Everything>(prefix, Use::stored_data);
    EXPECT_FALSE(as_record.has_value()) << prefix;
    // The same prefix must also fail without a record's fields to guide the reading.
    EXPECT_FALSE(read<Value>(prefix, Use::stored_data).has_value()) << prefix;
  }
}

TEST(JsonSyntax, MalformedDocumentsFailWithoutPartialResults) {
  using namespace std::string_literals;
  // Many of these are well-formed JSON that breaks a field's rule, often by the smallest step: 256
  // is one above the u8 maximum and 32768 one above that of i16. Values under skipped must still
  // be well-formed. The last text needs the s suffix to keep its NUL byte; as a plain literal it
  // would end there and fail merely for being cut short.
  const std::string cases[] = {
      R"({"list":[{"id":1},{"id":"2"}]})",
      R"({"nested":{"id":1,"id":"2"}})",
      R"({"labels":{"k":1}})",
      R"({"extra":{"k":[1,}})",
      R"({"severity":"medium"})",
      R"({"severity":1})",
      R"({"period":["a"]})",
      R"({"period":["a","b","c"]})",
      R"({"reason":{"message":"m"}})",
      R"({"reason":{"kind":"nope","message":"m"}})",
      R"({"reason":{"kind":"db_open_failed"}})",
      R"({"u8":256})",
      R"({"u32":-1})",
      R"({"i16":32768})",
      R"({"flag":1})",
      R"({"at":"yesterday"})",
      R"({"skipped":[1,]})",
      R"({"skipped":{"a" 1}})",
      R"({"skipped":"\q"})",
      R"({"skipped":[1 2]})",
      R"({"text":"x"}})",
      R"({"text":"x",})",
      "{\"text\":\"x\"\x00}"s,
  };
  for (const std::string& text : cases) {
    // Only the failure is checked here, not its message, so a change of wording leaves this test
    // alone.
    EXPECT_FALSE(read<Everything>(text, Use::stored_data).has_value()) << text;
  }
}

TEST(JsonSyntax, AnAnswerMayOpenWithAByteOrderMarkThatPositionsStillCount) {
  const std::string mark = "\xEF\xBB\xBF";
  const auto record = read<R>(mark + R"({"id":7,"name":"a"})", Use::answer_text);
  ASSERT_TRUE(record.has_value()) << record.error().text();
  EXPECT_EQ(record->id, 7);
  // Columns count bytes: the mark takes three, so the bracket at column 4 is reported at 7.
  EXPECT_EQ(failure_of_any(mark + "[1,]"), "trailing comma at line 1 column 7");
  EXPECT_EQ(failure_of_any(mark), "EOF while parsing a value at line 1 column 3");
  // Only at the start, and only in an answer: stored data is the application's own writing.
  EXPECT_EQ(failure_of_any("[" + mark + "1]"), "expected value at line 1 column 2");
  // Stored data gets no such allowance, so the first byte of the mark is already the fault.
  EXPECT_EQ(failure_of_any(mark + "[1]", Use::stored_data), "expected value at line 1 column 1");
}

// The depth is the number of brackets opened: 3 gives [[[]]].
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonSyntax, NestingStopsAtTheLimitButNotInsideSkippedValues) {
  EXPECT_EQ(failure_of_any(nested_arrays(127)), "read");
  // The fault stands at the bracket that goes too deep, the 128th character.
  EXPECT_EQ(failure_of_any(nested_arrays(128)), "recursion limit exceeded at line 1 column 128");
  // Records and lists count as levels too: the outer list is one.
  using Lists = std::vector<std::vector<std::vector<Value>>>;
  // Three typed lists and 124 arrays make 127 levels, the most allowed; one more is refused.
  EXPECT_TRUE(read<Lists>("[[[" + nested_arrays(124) + "]]]", Use::answer_text).has_value());
  EXPECT_FALSE(read<Lists>("[[[" + nested_arrays(125) + "]]]", Use::answer_text).has_value());
  // The limit must also end input that only ever opens brackets.
  EXPECT_FALSE(read<Value>(std::string(100000, '['), Use::answer_text).has_value());

  // R has no field named deep, so its value is skipped. The limit does not apply there: 128 levels
  // pass, and so do 100000.
  for (const std::size_t depth : {128u, 100000u}) {
    const std::string text = R"({"id":1,"deep":)" + nested_arrays(depth) + "}";
    const auto read_back = read<R>(text, Use::stored_data);
    ASSERT_TRUE(read_back.has_value()) << depth << ": " << read_back.error().text();
    EXPECT_EQ(read_back->id, 1);
  }
  // Skipping still matches brackets, so a brace that arrives while arrays are open fails the
  // record.
  const std::string unclosed = R"({"id":1,"deep":)" + std::string(100000, '[') + "}";
  EXPECT_FALSE(read<R>(unclosed, Use::stored_data).has_value());
}

}  // namespace
}  // namespace quillon::json
