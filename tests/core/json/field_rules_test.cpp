// Field rules of record tables: a field with a codec of its own, the map that keeps the keys a
// record does not declare, and looking fields up by key.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/reader.h"
#include "core/json/record.h"

namespace quillon::json {
namespace {

// An optional count that also takes the empty text, as none.
class BlankIsNoneCodec final : public OptionalCodec {
 public:
  const Codec& element() const override { return codec_of<std::int64_t>(); }
  // Hands everything but a string to the base class, null included. An empty string clears the
  // optional, which also drops a number read earlier for the same key: a count of 3 followed by ""
  // ends as null. Any other string is refused with a message that names both accepted forms.
  bool read(Reader& reader, void* optional) const override {
    // peek leaves the character in place, so the base class still sees the value from its start.
    if (reader.peek() != '"') return OptionalCodec::read(reader, optional);
    std::string_view text;
    if (!reader.read_string(text)) return false;
    if (!text.empty()) return reader.fail(invalid_type(found_string(text), "i64 or an empty string"));
    reset(optional);
    return true;
  }

 protected:
  // The field arrives as a void pointer, and these three overrides cast it back to an optional of
  // std::int64_t. The codec may therefore be named only for a field of exactly that type; the
  // casts would not notice another one.
  void* emplace(void* optional) const override { return &static_cast<std::optional<std::int64_t>*>(optional)->emplace(); }
  void reset(void* optional) const override { static_cast<std::optional<std::int64_t>*>(optional)->reset(); }
  const void* get(const void* optional) const override {
    const auto& held = *static_cast<const std::optional<std::int64_t>*>(optional);
    // A null pointer stands for an optional that holds nothing.
    return held ? &*held : nullptr;
  }
};

const Codec& blank_is_none() {
  static const BlankIsNoneCodec codec;
  return codec;
}

// Two members of the same type, one with the special codec and one without, so the cases can show
// that "" is accepted for count and still refused for strict.
struct Counted {
  std::optional<std::int64_t> count;
  std::optional<std::int64_t> strict;
  static const RecordTable& json_table() {
    using namespace fields;
    static const RecordTable table{"Counted", {
        field<&Counted::count>("count", blank_is_none, optional),
        field<&Counted::strict>("strict", optional),
    }};
    return table;
  }
};

// The further keys stand between uri and size, which fixes where they are written. They also take
// up a place in the table, so size has index 2.
struct Clip {
  std::optional<std::string> uri;
  std::map<std::string, Value> extra;
  std::int64_t size = 0;
  static const RecordTable& json_table() {
    using namespace fields;
    static const RecordTable table{"Clip", {
        field<&Clip::uri>("uri", optional),
        further_keys<&Clip::extra>(),
        field<&Clip::size>("size", defaulted),
    }};
    return table;
  }
};

// Reads and writes back in one step, so a case can expect either the rewritten JSON or the error
// message.
std::string outcome_of_counted(std::string_view text) {
  const auto read_back = read<Counted>(text, Use::answer_text);
  return read_back ? write(*read_back).value() : read_back.error().message;
}

std::string outcome_of_clip(std::string_view text) {
  const auto read_back = read<Clip>(text, Use::answer_text);
  return read_back ? write(*read_back).value() : read_back.error().message;
}

TEST(JsonFieldRules, AFieldWithItsOwnCodecReadsByItsRulesAndWritesAsAnOptional) {
  // Where a key repeats, the last value decides, even after one that was refused: "7" and then ""
  // passes, "" and then "7" fails.
  const struct {
    std::string_view text;
    std::string_view outcome;
  } cases[] = {
      {R"({"count":"","strict":1})", R"({"count":null,"strict":1})"},
      {R"({"count":7})", R"({"count":7,"strict":null})"},
      {R"({"count":null})", R"({"count":null,"strict":null})"},
      {R"({"count":"7"})", "invalid type: string \"7\", expected i64 or an empty string"},
      {R"({"strict":""})", "invalid type: string \"\", expected i64"},
      {R"({"count":"7","count":""})", R"({"count":null,"strict":null})"},
      {R"({"count":"","count":"7"})", "invalid type: string \"7\", expected i64 or an empty string"},
      {R"({"count":3,"count":""})", R"({"count":null,"strict":null})"},
      {R"(["",2])", R"({"count":null,"strict":2})"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of_counted(c.text), c.outcome) << c.text;
}

TEST(JsonFieldRules, FurtherKeysAreKeptInOrderAndWrittenAtTheirPlace) {
  // In the second case std::map sorts the kept keys by their bytes: the empty key, B, URI, z. The
  // repeated z keeps its last value, and -0 is written as -0.0. Keys match by exact case, so URI
  // lands among the further keys and uri stays null.
  const struct {
    std::string_view text;
    std::string_view outcome;
  } cases[] = {
      {"{}", R"({"uri":null,"size":0})"},
      {R"({"z":1,"size":3,"B":[null,{"b":1,"a":2}],"URI":"u","z":-0,"":true})",
       R"({"uri":null,"":true,"B":[null,{"a":2,"b":1}],"URI":"u","z":-0.0,"size":3})"},
      {R"({"uri":"a","uri":"b"})", R"({"uri":"b","size":0})"},
      {R"({"x":[1,}})", "expected value"},
      {"[]", "invalid type: sequence, expected struct Clip"},
      {"null", "invalid type: null, expected struct Clip"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of_clip(c.text), c.outcome) << c.text;
}

TEST(JsonFieldRules, FurtherKeysNestAsDeepAsTheirInput) {
  // The largest depth would exhaust a call stack that spent a frame on each level, so reading,
  // writing, copying, comparing and destroying such a value must all work without recursion.
  for (const std::size_t depth : {127u, 200u, 100000u}) {
    const std::string nested = std::string(depth, '[') + R"({"k":-0.0})" + std::string(depth, ']');
    const std::string text = R"({"x":)" + nested + R"(,"uri":"u"})";
    const auto clip = read<Clip>(text, Use::answer_text);
    ASSERT_TRUE(clip.has_value()) << depth << ": " << clip.error().text();
    EXPECT_EQ(clip->uri, "u");
    EXPECT_EQ(write(*clip).value(), R"({"uri":"u","x":)" + nested + R"(,"size":0})") << depth;
    const Clip copy = *clip;  // copied, compared and dropped without the call stack
    EXPECT_TRUE(copy.extra == clip->extra);
  }
  // The limit still holds for the record's own fields and below them, and broken input still fails.
  const std::string unclosed = R"({"x":)" + std::string(100000, '[') + "}";
  // After the open arrays a brace stands where a value is due, so the syntax error is reported and
  // not the depth.
  EXPECT_EQ(outcome_of_clip(unclosed), "expected value");
  // 128 levels in all: the vector's own brackets and 127 more inside its single element.
  const std::string deep_list = "[" + std::string(127, '[') + std::string(127, ']') + "]";
  EXPECT_EQ(read<std::vector<Value>>(deep_list, Use::answer_text).error().message, "recursion limit exceeded");
}

TEST(JsonFieldRules, TablesFindFieldsByExactKeyAndCanInsistOnTheObjectForm) {
  const auto& table = Clip::json_table();
  EXPECT_EQ(table.index_of("uri"), 0u);
  EXPECT_EQ(table.index_of("size"), 2u);
  EXPECT_EQ(table.index_of("URI"), std::nullopt);
  EXPECT_EQ(table.index_of(""), std::nullopt);  // the further keys have no key of their own

  // Goes to the table directly because read<Counted> also takes the array form: ["",2] passes in
  // the cases further up, while [1] is refused here.
  const auto object_form = [](std::string_view text) {
    Reader reader(text, Use::answer_text);
    Counted counted;
    return Counted::json_table().read_object_form(reader, &counted) ? std::string("read") : reader.error().message;
  };
  EXPECT_EQ(object_form(R"({"count":1})"), "read");
  EXPECT_EQ(object_form("[1]"), "invalid type: sequence, expected struct Counted");
  EXPECT_EQ(object_form("5"), "invalid type: integer `5`, expected struct Counted");
}

}  // namespace
}  // namespace quillon::json
