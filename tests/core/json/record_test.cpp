// Reading records: numbers, presence, the array form, lists, strings, date-times and the three uses.

#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/time/rfc3339.h"
#include "tests/core/json/json_test_records.h"

namespace quillon::json {
namespace {

using test_records::Loose;
using test_records::One;
using test_records::R;
using test_records::Owed;
using test_records::Reaching;
using test_records::Stamped;
using test_records::T;
using test_records::TaskRef;

// Feeds JSON texts to read and compares either the exact error text or the record written back.
// Tables of Failure pair a text with its outcome, and failure_of turns a read into a string, so
// that accepted and refused texts fit the same table. The Use passed along changes the result:
// errors for arguments carry no position, and stored data is checked for valid UTF-8. The tests
// share record types from a common header but no state, so they can run in any order.
struct Failure {
  std::string text;
  std::string error;
};

// Record cannot be deduced and must be named by the caller. Success gives the word "read", which
// lets a table also hold texts that must be accepted.
template <class Record>
std::string failure_of(const std::string& text, Use use = Use::answer_text) {
  const auto read_back = read<Record>(text, use);
  return read_back ? "read" : read_back.error().text();
}

TEST(JsonRecord, NumbersAreReadExactlyIntoTheirFieldTypes) {
  // The wording depends on where the number falls. 9223372036854775808 is one above the i64
  // maximum but fits 64 unsigned bits, so it is an integer of invalid value; 18446744073709551616
  // no longer fits and is reported as a floating point of invalid type. A refused scalar is placed
  // at its last character, as 1.5 at column 8, but a refused array or object just before its
  // opening bracket, as [1] at column 5.
  const Failure cases[] = {
      {R"({"n":1.5})", "invalid type: floating point `1.5`, expected i64 at line 1 column 8"},
      {R"({"n":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 24"},
      {R"({"n":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected i64 at line 1 column 25"},
      {R"({"n":-0.5})", "invalid type: floating point `-0.5`, expected i64 at line 1 column 9"},
      {R"({"n":1e-3})", "invalid type: floating point `0.001`, expected i64 at line 1 column 9"},
      {R"({"m":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 15"},
      {R"({"m":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 16"},
      {R"({"n":"5"})", "invalid type: string \"5\", expected i64 at line 1 column 8"},
      {R"({"n":[1]})", "invalid type: sequence, expected i64 at line 1 column 5"},
      {R"({"n":{}})", "invalid type: map, expected i64 at line 1 column 5"},
      {R"({"n":true})", "invalid type: boolean `true`, expected i64 at line 1 column 9"},
      {R"({"x":null})", "invalid type: null, expected f64 at line 1 column 9"},
      {R"({"n":01})", "invalid number at line 1 column 7"},
      {R"({"n":+1})", "expected value at line 1 column 6"},
      {R"({"x":NaN})", "expected value at line 1 column 6"},
      {R"({"x":1e400})", "number out of range at line 1 column 10"},
      {R"({"n":-9223372036854775808,"m":-2147483648,"x":-1})", "read"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of<T>(c.text), c.error) << c.text;

  const auto five = read<T>(R"({"x":5})", Use::answer_text);
  ASSERT_TRUE(five.has_value());
  EXPECT_EQ(five->x, 5.0);
  // A whole double is written with a fraction, so 5 comes back as 5.0; the absent integers are
  // written as 0.
  EXPECT_EQ(write(*five).value(), R"({"n":0,"m":0,"x":5.0})");
}

TEST(JsonRecord, PresenceDecidesWhatAbsentAndNullMean) {
  // A missing field is placed just before the closing brace, so the extra blank in the second text
  // moves it from column 11 to 12. Being defaulted covers absence only: a null name is still
  // refused. In the array form [1] names length 2, because name at index 1 may be defaulted while
  // note at index 2 is owed, although an object may omit it.
  const Failure cases[] = {
      {R"({"name":"a"})", "missing field `id` at line 1 column 11"},
      {R"({"name":"a" })", "missing field `id` at line 1 column 12"},
      {R"({"id":null})", "invalid type: null, expected i64 at line 1 column 10"},
      {R"({"id":1,"name":null})", "invalid type: null, expected a string at line 1 column 19"},
      {R"("x")", "invalid type: string \"x\", expected struct R at line 1 column 3"},
      {R"(null)", "invalid type: null, expected struct R at line 1 column 4"},
      {R"([1])", "invalid length 2, expected struct R with 3 elements at line 1 column 2"},
      {R"([])", "invalid length 0, expected struct R with 3 elements at line 1 column 1"},
      {R"([1,"a",null,4])", "trailing characters at line 1 column 13"},
      {R"([1,"a",null,])", "trailing comma at line 1 column 13"},
      {R"([1,"a",null)", "EOF while parsing a list at line 1 column 11"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of<R>(c.text), c.error) << c.text;

  // The escaped key decodes to id. The unknown key x may repeat even in stored data, since the
  // duplicate rule concerns the record's own fields.
  const auto tolerant = read<R>(R"({"i\u0064":1,"note":null,"x":1,"x":{"y":[]}})", Use::stored_data);
  ASSERT_TRUE(tolerant.has_value()) << tolerant.error().text();
  EXPECT_EQ(tolerant->id, 1);
  EXPECT_EQ(tolerant->name, "");
  EXPECT_FALSE(tolerant->note.has_value());

  // The array form goes by the order of the fields, whereas an object may give its keys in any
  // order, as the next text does.
  const auto array_form = read<R>(R"([1,"a",null])", Use::answer_text);
  ASSERT_TRUE(array_form.has_value());
  EXPECT_EQ(array_form->name, "a");
  const auto with_note = read<R>(R"({"note":"n","id":2})", Use::answer_text);
  ASSERT_TRUE(with_note.has_value());
  EXPECT_EQ(with_note->note, "n");

  // A record of one field takes the singular "element" in the message.
  EXPECT_EQ(failure_of<One>("[]"), "invalid length 0, expected struct One with 1 element at line 1 column 1");
}

TEST(JsonRecord, AnArrayFormThatMayStopEarlyLeavesTheRestAtTheirDefaults) {
  struct Case {
    std::string text;
    std::string written;
  };
  // Missing places at the end are filled with defaults, so even the empty array reads. Writing the
  // record back shows every field, including those not given.
  const Case cases[] = {
      {"[]", R"({"a":null,"code":0,"b":null})"},
      {R"(["x"])", R"({"a":"x","code":0,"b":null})"},
      {R"([null,5])", R"({"a":null,"code":5,"b":null})"},
      {R"(["x",5,7])", R"({"a":"x","code":5,"b":7})"},
      {R"({})", R"({"a":null,"code":0,"b":null})"},
  };
  for (const auto& c : cases) {
    const auto loose = read<Loose>(c.text, Use::stored_data);
    ASSERT_TRUE(loose.has_value()) << c.text << ": " << loose.error().text();
    EXPECT_EQ(write(*loose).value(), c.written) << c.text;
  }
  // Stopping early loosens only the end of the array: a fourth element is still too many, and a
  // null at the place of code is still refused.
  EXPECT_EQ(failure_of<Loose>(R"(["x",5,7,8])"), "trailing characters at line 1 column 10");
  EXPECT_EQ(failure_of<Loose>(R"([null,null])"), "invalid type: null, expected i32 at line 1 column 10");
  // Without the rule an optional field still needs its place.
  EXPECT_EQ(failure_of<R>(R"([1,"a"])"), "invalid length 2, expected struct R with 3 elements at line 1 column 6");
}

TEST(JsonRecord, AnArrayFormThatReachesTheLastRequiredFieldLeavesTheRestAtTheirDefaults) {
  // The array must reach name, the third place. Fields before it are owed even when they may be
  // null, so [null,null] fails with length 2, while note and order after it may be left off.
  const Failure failures[] = {
      {"[]", "invalid length 0, expected struct Reaching with 5 elements"},
      {"[null]", "invalid length 1, expected struct Reaching with 5 elements"},
      {R"([null,null])", "invalid length 2, expected struct Reaching with 5 elements"},
      {R"([1,null,"a","n",2,3])", "invalid length 6, expected fewer elements in array"},
      {R"([1,null,null])", "invalid type: null, expected a string"},
  };
  for (const auto& c : failures) EXPECT_EQ(failure_of<Reaching>(c.text, Use::arguments), c.error) << c.text;
  // A defaulted field is skipped over: the length named is the place of the first field still owed.
  const Failure owed[] = {
      {"[]", "invalid length 2, expected struct Owed with 5 elements"},
      {"[7]", "invalid length 2, expected struct Owed with 5 elements"},
      {R"([7,1,"a"])", "invalid length 3, expected struct Owed with 5 elements"},
      {R"([7,1,"a",null])", "invalid length 4, expected struct Owed with 5 elements"},
  };
  for (const auto& c : owed) EXPECT_EQ(failure_of<Owed>(c.text, Use::arguments), c.error) << c.text;
  // The object form needs only name, whereas an array must spell out the nulls that stand before
  // it.
  const std::pair<std::string, std::string> read_as[] = {
      {R"([null,null,"a"])", R"({"id":null,"parent":null,"name":"a","note":null,"order":0})"},
      {R"([1,"p","a","n"])", R"({"id":1,"parent":"p","name":"a","note":"n","order":0})"},
      {R"({"name":"a"})", R"({"id":null,"parent":null,"name":"a","note":null,"order":0})"},
  };
  for (const auto& [text, written] : read_as) {
    const auto reaching = read<Reaching>(text, Use::arguments);
    ASSERT_TRUE(reaching.has_value()) << text << ": " << reaching.error().text();
    EXPECT_EQ(write(*reaching).value(), written) << text;
  }
}

TEST(JsonRecord, AListIsReadWholeOrNotAtAll) {
  // A plain vector has no left-outs, so the second element without an id fails the whole list, and
  // the first is not returned either.
  EXPECT_EQ(failure_of<std::vector<R>>(R"([{"id":1},{"name":"b"}])"),
            "missing field `id` at line 1 column 21");
  // Column 0 means that nothing was consumed before the type was refused.
  EXPECT_EQ(failure_of<std::vector<R>>(R"({"id":1})"),
            "invalid type: map, expected a sequence at line 1 column 0");
  // One list may mix the object form and the array form.
  const auto both = read<std::vector<R>>(R"([{"id":1},[2,"b",null]])", Use::answer_text);
  ASSERT_TRUE(both.has_value());
  ASSERT_EQ(both->size(), 2u);
  EXPECT_EQ((*both)[1].name, "b");
}

TEST(JsonRecord, ArgumentFailuresNameNoPosition) {
  // Surplus elements are counted to the end of the array, so four give length 4 and five give
  // length 5. Answer text stops at the first surplus element with "trailing characters" instead.
  const Failure cases[] = {
      {R"({"id":1,"id":2})", "duplicate field `id`"},
      {R"({"id":"1"})", "invalid type: string \"1\", expected i64"},
      {R"([1,"a",null,4])", "invalid length 4, expected fewer elements in array"},
      {R"([1,"a",null,4,5])", "invalid length 5, expected fewer elements in array"},
      {R"([1])", "invalid length 2, expected struct R with 3 elements"},
      {R"({})", "missing field `id`"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of<R>(c.text, Use::arguments), c.error) << c.text;
  using Period = std::pair<std::string, std::string>;
  // A pair reads as an array of exactly two elements and follows the same rules on surplus ones.
  EXPECT_EQ(failure_of<Period>(R"(["a","b","c"])", Use::arguments),
            "invalid length 3, expected fewer elements in array");
  EXPECT_EQ(failure_of<Period>(R"(["a","b","c"])"), "trailing characters at line 1 column 10");
}

TEST(JsonRecord, StringsAreDecodedAndKeysMatchAfterDecoding) {
  const auto escaped_key = read<TaskRef>(R"({"task\u0049d":"7"})", Use::stored_data);
  ASSERT_TRUE(escaped_key.has_value());
  EXPECT_EQ(escaped_key->taskId, "7");
  // Matching is case-sensitive: taskid is just an unknown key, and the required field stays
  // missing.
  EXPECT_EQ(failure_of<TaskRef>(R"({"taskid":"7"})"), "missing field `taskId` at line 1 column 13");

  EXPECT_EQ(read<std::string>(R"("\ud83d\ude00")", Use::stored_data).value(), "\xF0\x9F\x98\x80");
  // The expected value ends in a NUL byte, so its length of 11 is given; without it the string
  // would stop before that byte.
  EXPECT_EQ(read<std::string>(R"("\"\\\/\b\f\n\r\t\u00e9\u0000")", Use::stored_data).value(),
            std::string("\"\\/\b\f\n\r\t\xC3\xA9\0", 11));
  // In stored data a surrogate escape without its partner is refused, whichever half it is.
  EXPECT_FALSE(read<std::string>(R"("\ud83d")", Use::stored_data).has_value());
  EXPECT_FALSE(read<std::string>(R"("\ude00")", Use::stored_data).has_value());
  EXPECT_EQ(failure_of<std::string>(R"("\x")"), "invalid escape at line 1 column 3");
  EXPECT_EQ(failure_of<std::vector<std::string>>("[\"a\x01\"]"),
            "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4");
}

TEST(JsonRecord, StoredDataKeepsOnlyValidUtf8) {
  // The byte C3 opens a two-byte sequence and needs a continuation byte, which 28 is not. The
  // error stands at the closing quote, column 19, and not at the bad byte in column 17.
  const std::string kept = "{\"id\":1,\"name\":\"\xC3\x28\"}";
  EXPECT_EQ(failure_of<R>(kept, Use::stored_data), "invalid unicode code point at line 1 column 19");
  EXPECT_EQ(failure_of<R>("{\"\xC3\x28\":1,\"id\":1}", Use::stored_data),
            "invalid unicode code point at line 1 column 5");
  // Comparing rfind at position 0 with 0 tests how the text begins, so the column is left open
  // here. This string also holds an escape, so it has to be decoded as well as checked.
  EXPECT_EQ(failure_of<R>("{\"id\":1,\"name\":\"\\u00e9\xC3\x28\"}", Use::stored_data).rfind(
                "invalid unicode code point", 0),
            0u);
  // Skipped values are not checked for UTF-8, neither in their strings nor in their keys.
  EXPECT_EQ(failure_of<R>("{\"id\":1,\"skipped\":[\"\xC3\x28\",{\"\xFF\":1}]}", Use::stored_data), "read");
  EXPECT_EQ(failure_of<R>(kept, Use::arguments), "invalid unicode code point");
}

TEST(JsonRecord, DateTimesReadInAnyOffsetAndFailWithTheParsersMessage) {
  const auto shifted = read<Stamped>(R"({"t":"2024-05-01T00:00:00+03:00"})", Use::stored_data);
  ASSERT_TRUE(shifted.has_value());
  // Midnight at +03:00 is 21:00 UTC on the day before. The offset is not kept, so writing gives
  // the UTC form.
  EXPECT_EQ(time::format_rfc3339_utc_z(shifted->t), "2024-04-30T21:00:00Z");
  EXPECT_EQ(write(*shifted).value(), R"({"t":"2024-04-30T21:00:00Z"})");
  // A blank may stand in place of the T, and the fraction .5 is written back with three digits.
  const auto fraction = read<Stamped>(R"({"t":"2024-05-01 00:00:00.5Z"})", Use::stored_data);
  ASSERT_TRUE(fraction.has_value());
  EXPECT_EQ(write(*fraction).value(), R"({"t":"2024-05-01T00:00:00.500Z"})");

  // Faults within the date-time are placed at the closing quote, not at the faulty character: the
  // short date ends at column 17.
  const Failure cases[] = {
      {R"({"t":"2024-05-01"})", "premature end of input at line 1 column 17"},
      {R"({"t":"2024-05-01T00:00:00Zx"})", "trailing input at line 1 column 28"},
      {R"({"t":"2024-05-01X00:00:00Z"})", "input contains invalid characters at line 1 column 27"},
      {R"({"t":"2024-13-01T00:00:00Z"})", "input is out of range at line 1 column 27"},
      {R"({"t":5})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string at line 1 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of<Stamped>(c.text), c.error) << c.text;
}

}  // namespace
}  // namespace quillon::json
