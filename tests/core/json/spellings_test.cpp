// The marketplace's spellings of one value: whole numbers with a fraction or an exponent, lone
// surrogate escapes, keys given twice; stored data and command arguments keep refusing them.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/core/json/json_test_records.h"

namespace quillon::json {
namespace {

using test_records::Everything;
using test_records::R;
using test_records::T;

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

std::string outcome_of_numbers(const std::string& text, Use use) {
  const auto read_back = read<T>(text, use);
  return read_back ? write(*read_back).value() : read_back.error().message;
}

TEST(JsonSpellings, AWholeNumberReadsIntoAnIntegerFieldHoweverItIsWritten) {
  const struct {
    std::string text;
    std::string held;
  } cases[] = {
      {R"({"n":-0})", R"({"n":0,"m":0,"x":0.0})"},
      {R"({"n":-0.0,"m":-0e5})", R"({"n":0,"m":0,"x":0.0})"},
      {R"({"n":5.0})", R"({"n":5,"m":0,"x":0.0})"},
      {R"({"n":1e3})", R"({"n":1000,"m":0,"x":0.0})"},
      {R"({"n":1E+2,"m":-2.50e1})", R"({"n":100,"m":-25,"x":0.0})"},
      {R"({"n":0.5e1,"m":120e-1})", R"({"n":5,"m":12,"x":0.0})"},
      // Exact from the text, beyond what a double holds.
      {R"({"n":12345678901234567.0})", R"({"n":12345678901234567,"m":0,"x":0.0})"},
      {R"({"n":-9223372036854775808.0})", R"({"n":-9223372036854775808,"m":0,"x":0.0})"},
      {R"({"n":9.223372036854775807e18})", R"({"n":9223372036854775807,"m":0,"x":0.0})"},
      // A float field holds zero without its sign.
      {R"({"x":-0})", R"({"n":0,"m":0,"x":0.0})"},
      {R"({"x":-0.0})", R"({"n":0,"m":0,"x":0.0})"},
      // Not whole, or outside the field's range: refused as before.
      {R"({"n":1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"n":1e-1})", "invalid type: floating point `0.1`, expected i64"},
      {R"({"n":9.223372036854775808e18})", "invalid value: floating point `9.223372036854776e18`, expected i64"},
      {R"({"n":1e20})", "invalid type: floating point `1e20`, expected i64"},
      {R"({"m":3e9})", "invalid value: floating point `3000000000.0`, expected i32"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome_of_numbers(c.text, Use::answer_text), c.held) << c.text;
  }
  EXPECT_EQ(read<Everything>(R"({"u8":2e2,"u32":-0,"u64":1.8446744073709551615e19})", Use::answer_text)->u64,
            18446744073709551615u);
}

TEST(JsonSpellings, ALoneSurrogateEscapeBecomesTheReplacementCharacter) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
  const struct {
    std::string text;
    std::string held;
  } cases[] = {
      {R"("\ud83d")", std::string(replacement)},
      {R"("\udc00")", std::string(replacement)},
      {R"("cut inside \ud83d")", "cut inside " + std::string(replacement)},
      {R"("\ud83dx")", std::string(replacement) + "x"},
      {R"("\ud83d\u0041")", std::string(replacement) + "A"},
      {R"("\ude00\ud83d")", std::string(replacement) + std::string(replacement)},
      {R"("\ud83d\ud83d\ude00")", std::string(replacement) + smile},
      {R"("\ud83d\ude00")", smile},
  };
  for (const auto& c : cases) {
    const auto text = read<std::string>(c.text, Use::answer_text);
    ASSERT_TRUE(text.has_value()) << c.text << ": " << text.error().text();
    EXPECT_EQ(*text, c.held) << c.text;
  }
  // A key is a text too.
  const auto keyed = read<R>(R"({"id":1,"name\ud83d":"kept apart"})", Use::answer_text);
  ASSERT_TRUE(keyed.has_value());
  EXPECT_EQ(keyed->name, "");
  // The escape that follows a lone surrogate is still checked.
  EXPECT_EQ(read<std::string>(R"("\ud83d\u12G4")", Use::answer_text).error().message, "invalid escape");
}

TEST(JsonSpellings, AKeyGivenAgainTakesItsLastValue) {
  const auto plain = read<R>(R"({"id":1,"name":"a","id":2})", Use::answer_text);
  ASSERT_TRUE(plain.has_value()) << plain.error().text();
  EXPECT_EQ(plain->id, 2);
  EXPECT_EQ(plain->name, "a");

  // A nested record given again holds only what its last object gives; a list is replaced whole.
  const auto nested = read<Everything>(
      R"({"nested":{"id":1,"name":"a","note":"n"},"list":[{"id":1},{"id":2}],"nested":{"id":2},)"
      R"("list":[{"id":3}],"i64":1,"i64":7,"text":"\u0061","te\u0078t":"b"})",
      Use::answer_text);
  ASSERT_TRUE(nested.has_value()) << nested.error().text();
  ASSERT_TRUE(nested->nested.has_value());
  EXPECT_EQ(nested->nested->id, 2);
  EXPECT_EQ(nested->nested->name, "");
  EXPECT_FALSE(nested->nested->note.has_value());
  ASSERT_EQ(nested->list.size(), 1u);
  EXPECT_EQ(nested->list[0].id, 3);
  EXPECT_EQ(nested->i64, 7);
  EXPECT_EQ(nested->text, "b");
  // So does a last value that reads after one of another type; a last value refused fails, where
  // it stands, and a value refused without a later one fails the record at its own place.
  EXPECT_EQ(read<R>(R"({"id":"x","id":2})", Use::answer_text).value().id, 2);
  EXPECT_EQ(read<R>(R"({"id":null,"name":"a","id":5})", Use::answer_text).value().id, 5);
  const auto nested_again = read<Everything>(R"({"nested":{"id":[1]},"nested":{"id":4}})", Use::answer_text);
  ASSERT_TRUE(nested_again.has_value()) << nested_again.error().text();
  EXPECT_EQ(nested_again->nested->id, 4);
  EXPECT_EQ(read<R>(R"({"id":2,"id":"x"})", Use::answer_text).error().text(),
            "invalid type: string \"x\", expected i64 at line 1 column 16");
  EXPECT_EQ(read<R>(R"({"id":"x","name":"a"})", Use::answer_text).error().text(),
            "invalid type: string \"x\", expected i64 at line 1 column 9");
  // A value that is not well-formed fails as it is, a later key notwithstanding.
  EXPECT_EQ(read<R>(R"({"id":"x,"id":2})", Use::answer_text).error().message, "expected `,` or `}`");
}

TEST(JsonSpellings, StoredDataAndCommandArgumentsAreReadStrictly) {
  // Stored data is the application's own writing: one spelling of each value, each key once.
  EXPECT_EQ(outcome_of_numbers(R"({"n":5.0})", Use::stored_data), "invalid type: floating point `5.0`, expected i64");
  EXPECT_EQ(read<R>(R"({"id":1,"id":2})", Use::stored_data).error().message, "duplicate field `id`");
  EXPECT_EQ(read<std::string>(R"("\udc00")", Use::stored_data).error().message, "lone leading surrogate in hex escape");
  EXPECT_EQ(outcome_of_numbers(R"({"n":-0})", Use::arguments), "invalid type: floating point `-0.0`, expected i64");
  EXPECT_EQ(outcome_of_numbers(R"({"n":5.0})", Use::arguments), "invalid type: floating point `5.0`, expected i64");
  EXPECT_EQ(outcome_of_numbers(R"({"n":1e3})", Use::arguments), "invalid type: floating point `1000.0`, expected i64");
  EXPECT_EQ(read<R>(R"({"id":1,"id":2})", Use::arguments).error().message, "duplicate field `id`");
  EXPECT_EQ(read<std::string>(R"("\ud83d")", Use::arguments).error().message, "unexpected end of hex escape");
  EXPECT_EQ(read<std::string>(R"("\udc00")", Use::arguments).error().message, "lone leading surrogate in hex escape");
}

TEST(JsonSpellings, MalformedJsonIsStillRefused) {
  for (const std::string text : {R"({"n":5.})", R"({"n":1e})", R"({"n":-})", R"({"n":05})", R"({"n":1,})",
                                 R"({"n":1 "m":2})", R"({"n":"\x"})"}) {
    EXPECT_FALSE(read<T>(text, Use::answer_text).has_value()) << text;
  }
}

}  // namespace
}  // namespace quillon::json
