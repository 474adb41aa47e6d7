// What a failed read tells beyond its message: the field path down to the value that failed, what
// kind of refusal it was, and whether the input was well-formed JSON at all; and the fields that
// read an absent key and null alike as their default.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/record.h"
#include "tests/core/json/json_test_records.h"

namespace quillon::json {
namespace {

using test_records::R;

// Offers the different steps a path can have: an index into a list, a key of a map and a place in
// a pair. total starts at 7 and not 0, so a default that was kept can be told from a value that
// was zeroed.
struct Group {
  std::vector<R> items;
  std::map<std::string, std::int64_t> counts;
  std::pair<std::string, std::int64_t> span;
  std::vector<std::int64_t> tags;
  std::int64_t total = 7;

  static const RecordTable& json_table() {
    using namespace fields;
    static const RecordTable table{"Group", {
        field<&Group::items>("items", defaulted),
        field<&Group::counts>("counts", defaulted),
        field<&Group::span>("span", defaulted),
        field<&Group::tags>("tags", defaulted_or_null),
        field<&Group::total>("total", defaulted_or_null),
    }};
    return table;
  }
};

// Wraps Group in a required field, which gives the paths an outer step and lets a whole missing
// record be tested.
struct Envelope {
  Group data;
  static const RecordTable& json_table() {
    using namespace fields;
    static const RecordTable table{"Envelope", {field<&Envelope::data>("data")}};
    return table;
  }
};

// One input and the parts of the ReadError it must give. In the cases below, `expected` is filled
// for invalid_type and empty for the other refusals.
struct Case {
  std::string text;
  std::string path;
  Refusal refusal;
  std::string expected;
  bool well_formed;
};

TEST(JsonReadError, NamesThePathTheRefusalAndWhetherTheInputWasWellFormed) {
  // Indexes count from 0, so a bad id in the third item is data.items[2].id, and an escaped key
  // appears decoded, as bc. 9223372036854775808 is one above the largest int64, hence a bad value
  // and not a bad type. For the three fields of R, the array [1] is too short and gives
  // invalid_length, while four elements are too many and give no refusal kind.
  const Case cases[] = {
      {R"({"data":{"items":[{"id":1},{"id":2},{"id":"x"}]}})", "data.items[2].id", Refusal::invalid_type, "i64", true},
      {R"({"data":{"items":[{"id":1},{"name":"b"}]}})", "data.items[1].id", Refusal::missing_field, "", true},
      {R"({"data":{"items":[{"id":1,"id":"x"}]}})", "data.items[0].id", Refusal::invalid_type, "i64", true},
      {R"({"data":{"counts":{"a":1,"b\u0063":1.5}}})", "data.counts.bc", Refusal::invalid_type, "i64", true},
      {R"({"data":{"span":["a",9223372036854775808]}})", "data.span[1]", Refusal::invalid_value, "", true},
      {R"({"data":{"items":[[1]]}})", "data.items[0]", Refusal::invalid_length, "", true},
      {R"({"data":{"tags":[1,true]}})", "data.tags[1]", Refusal::invalid_type, "i64", true},
      {R"({"data":["x"]})", "data.items", Refusal::invalid_type, "a sequence", true},
      {R"({"data":"x"})", "data", Refusal::invalid_type, "struct Group", true},
      {R"({})", "data", Refusal::missing_field, "", true},
      {R"([])", "", Refusal::invalid_length, "", true},
      {R"(7)", "", Refusal::invalid_type, "struct Envelope", true},
      // A refusal before the text breaks off is no refusal of the whole: the text is cut.
      {R"({"data":{"items":[{"id":"x"},{"id":)", "data.items[0].id", Refusal::invalid_type, "i64", false},
      {R"({"data":{"items":[{"id":1},{"id":)", "data.items[1].id", Refusal::none, "", false},
      {R"({"data":{"items":[{"id":1}]}}x)", "", Refusal::none, "", false},
      // Well-formed, and still never this record.
      {R"({"data":{"items":[[1,"a",null,4]]}})", "data.items[0]", Refusal::none, "", true},
  };
  for (const Case& c : cases) {
    const auto read_back = read<Envelope>(c.text, Use::answer_text);
    ASSERT_FALSE(read_back.has_value()) << c.text;
    const ReadError& error = read_back.error();
    EXPECT_EQ(error.path, c.path) << c.text << ": " << error.text();
    EXPECT_EQ(error.refusal, c.refusal) << c.text << ": " << error.text();
    EXPECT_EQ(error.expected, c.expected) << c.text;
    // This depends on the text after the refused value as well: an id of "x" followed by a cut
    // gives both the refusal and false.
    EXPECT_EQ(error.well_formed, c.well_formed) << c.text;
  }
}

TEST(JsonReadError, KeepsTheMessageAndPositionAsBefore) {
  const auto read_back = read<std::vector<R>>(R"([{"id":1},{"id":"2"}])", Use::answer_text);
  ASSERT_FALSE(read_back.has_value());
  // Column 19 is the closing quote of "2", so the position marks the end of the refused value and
  // not its start.
  EXPECT_EQ(read_back.error().text(), "invalid type: string \"2\", expected i64 at line 1 column 19");
  // With a list at the top, the path starts with the index and no dot before it.
  EXPECT_EQ(read_back.error().path, "[1].id");
}

TEST(JsonReadError, AnAbsentOrNullFieldMarkedSoKeepsItsDefault) {
  // The last two cases use the array form: a null in the place of tags, or an array that ends
  // early, leaves the same defaults as absent keys do.
  const std::pair<std::string, std::string> cases[] = {
      {R"({})", R"({"items":[],"counts":{},"span":["",0],"tags":[],"total":7})"},
      {R"({"tags":null,"total":null})", R"({"items":[],"counts":{},"span":["",0],"tags":[],"total":7})"},
      {R"({"tags":[1],"total":2})", R"({"items":[],"counts":{},"span":["",0],"tags":[1],"total":2})"},
      {R"([[],{},["",0],null])", R"({"items":[],"counts":{},"span":["",0],"tags":[],"total":7})"},
      {R"([[],{},["",0]])", R"({"items":[],"counts":{},"span":["",0],"tags":[],"total":7})"},
  };
  for (const auto& [text, written] : cases) {
    const auto group = read<Group>(text, Use::stored_data);
    ASSERT_TRUE(group.has_value()) << text << ": " << group.error().text();
    EXPECT_EQ(write(*group).value(), written) << text;
  }
  // Null is still no default of a plainly defaulted field.
  const auto refused = read<Group>(R"({"items":null})", Use::stored_data);
  ASSERT_FALSE(refused.has_value());
  // Column 13 is the last letter of null.
  EXPECT_EQ(refused.error().text(), "invalid type: null, expected a sequence at line 1 column 13");
}

}  // namespace
}  // namespace quillon::json
