// Lists of records read element by element: an element that does not read is left out and named,
// the others are read, and only a text that is not well-formed fails the list.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/json/record_list.h"

namespace quillon::json {
namespace {

// Reads JSON arrays into RecordList and checks that an element that is refused lands in left_out
// with its index, key and error, while its neighbours are kept. The records declare their fields
// in json_table(), and list_key gives the path of the value that names a refused element. A test
// passes a text and a Use to read, then compares the records kept with a flattened copy of
// left_out made by left_out_of. Where the array itself is broken, the error text of the whole read
// is compared instead.
struct Product {
  std::int64_t nmId = 0;
  std::string title;
  static const RecordTable& json_table() {
    using namespace fields;
    // nmId has no presence rule, so a product without it is refused; title is defaulted and may be
    // absent.
    static const RecordTable table{"Product", {field<&Product::nmId>("nmId"), field<&Product::title>("title", defaulted)}};
    return table;
  }
};

struct Review {
  std::string id;
  std::int64_t productValuation = 0;
  std::optional<Product> product;
  // The key is looked up apart from the fields: an id written as the number 7100000123 still names
  // its element, though the field itself holds a string.
  static constexpr std::string_view list_key = "id";
  static const RecordTable& json_table() {
    using namespace fields;
    // An absent product stays empty and is written as null, but a product that is present must
    // read in full: {"product":{}} refuses the review with the path product.nmId.
    static const RecordTable table{"Review", {
        field<&Review::id>("id", defaulted),
        field<&Review::productValuation>("productValuation", defaulted),
        field<&Review::product>("product", optional),
    }};
    return table;
  }
};

// Named by a key inside an object of its own.
struct Line {
  Product product;
  double sum = 0;
  // The dot descends into the object, so the number 12 under product names the line as "12".
  static constexpr std::string_view list_key = "product.nmId";
  static const RecordTable& json_table() {
    using namespace fields;
    static const RecordTable table{"Line", {field<&Line::product>("product"), field<&Line::sum>("sum")}};
    return table;
  }
};

struct Page {
  // A refused review stays inside this list and does not fail the page around it.
  RecordList<Review> reviews;
  std::int64_t total = 0;
  static const RecordTable& json_table() {
    using namespace fields;
    static const RecordTable table{"Page", {
        field<&Page::reviews>("reviews", defaulted),
        field<&Page::total>("total", defaulted),
    }};
    return table;
  }
};

struct LeftOut {
  std::size_t index;
  // Empty when the element is not an object, has no such key, or holds something there that cannot
  // serve as a key, such as {"x":1}.
  std::optional<std::string> key;
  // Relative to the element, not to the list; empty when the element as a whole has the wrong
  // type.
  std::string path;
  Refusal refusal;
  std::string expected;
};

// Keeps the order of the elements, so comparing the result also checks the order in which they
// were left out.
std::vector<LeftOut> left_out_of(const std::vector<LeftOutElement>& elements) {
  std::vector<LeftOut> seen;
  for (const LeftOutElement& element : elements) {
    seen.push_back({element.index, element.key, element.error.path, element.error.refusal, element.error.expected});
  }
  return seen;
}

// EXPECT_EQ on vectors of LeftOut needs this; it must stay in the namespace of LeftOut to be found
// by argument-dependent lookup.
bool operator==(const LeftOut& a, const LeftOut& b) {
  return a.index == b.index && a.key == b.key && a.path == b.path && a.refusal == b.refusal && a.expected == b.expected;
}

// GoogleTest finds this by argument-dependent lookup and prints it in failure messages in place of
// raw bytes.
void PrintTo(const LeftOut& left, std::ostream* out) {
  *out << left.index << " " << left.key.value_or("(none)") << " " << left.path << " " << left.expected;
}

TEST(JsonRecordList, AnElementThatDoesNotReadIsLeftOutAndNamedByItsKey) {
  const struct {
    std::string text;
    std::vector<std::string> read;  // the ids of the reviews read
    std::vector<LeftOut> left_out;
  } cases[] = {
      {R"([{"id":"a","productValuation":5},{"id":"b","productValuation":"пять"},{"id":"c"}])",
       {"a", "c"},
       {{1, "b", "productValuation", Refusal::invalid_type, "i64"}}},
      // The key as written, wherever it stands and however often it comes; a number as its text.
      {R"([{"productValuation":[],"id":7100000123},{"id":"x","product":{"nmId":"1"},"id":"y"}])",
       {},
       {{0, "7100000123", "productValuation", Refusal::invalid_type, "i64"},
        {1, "y", "product.nmId", Refusal::invalid_type, "i64"}}},
      // Without a key that reads, or not a record at all: its place alone.
      {R"(["отзыв",{"id":{"x":1}},{"id":"d"},null,{"product":{}}])",
       {"d"},
       {{0, std::nullopt, "", Refusal::invalid_type, "struct Review"},
        {1, std::nullopt, "id", Refusal::invalid_type, "a string"},
        {3, std::nullopt, "", Refusal::invalid_type, "struct Review"},
        {4, std::nullopt, "product.nmId", Refusal::missing_field, ""}}},
  };
  for (const auto& c : cases) {
    const auto list = read<RecordList<Review>>(c.text, Use::answer_text);
    // The assertion must come before *list is used, since a failed read holds no list.
    ASSERT_TRUE(list.has_value()) << c.text << ": " << list.error().text();
    std::vector<std::string> ids;
    for (const Review& review : *list) ids.push_back(review.id);
    EXPECT_EQ(ids, c.read) << c.text;
    EXPECT_EQ(left_out_of(list->left_out), c.left_out) << c.text;
    // No element may vanish: in the first case two are read and one is left out, which makes
    // three.
    EXPECT_EQ(list->element_count(), ids.size() + c.left_out.size());
  }
}

TEST(JsonRecordList, AKeyInsideAnObjectNamesItsElement) {
  // The key is found although title stands before nmId in the second product; only sum is refused
  // there, so index 1 is named "12".
  const auto lines =
      read<RecordList<Line>>(R"([{"product":{"nmId":11},"sum":1},{"product":{"title":"t","nmId":12},"sum":"x"}])",
                             Use::answer_text);
  ASSERT_TRUE(lines.has_value()) << lines.error().text();
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ(left_out_of(lines->left_out), (std::vector<LeftOut>{{1, "12", "sum", Refusal::invalid_type, "f64"}}));
}

TEST(JsonRecordList, ATextThatIsNotWellFormedFailsTheListAsItIs) {
  // A syntax fault outweighs a refused element: in the second text 5 is no valid id, yet the error
  // is the missing comma at column 21. The last text is well-formed, but its root is not an array,
  // so there are no elements to leave out.
  for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
           {R"([{"id":"a"},{"id":"b)", "EOF while parsing a string at line 1 column 20"},
           {R"([{"id":"a"},{"id":5 "b"}])", "expected `,` or `}` at line 1 column 21"},
           {R"([{"id":"a"},])", "trailing comma at line 1 column 13"},
           {R"({"id":"a"})", "invalid type: map, expected a sequence at line 1 column 0"},
       }) {
    const auto list = read<RecordList<Review>>(text, Use::answer_text);
    ASSERT_FALSE(list.has_value()) << text;
    EXPECT_EQ(list.error().text(), error) << text;
  }
}

TEST(JsonRecordList, AListInsideARecordIsWrittenAsItsRecordsAndReadAgainAnew) {
  // The second reviews array replaces the first together with its left-outs, so one is left rather
  // than two, and its index counts from the start of the second array.
  const auto page = read<Page>(R"({"reviews":[{"id":"a"},{"id":1}],"total":2,"reviews":[{"id":"b"},{"id":true}]})",
                               Use::answer_text);
  ASSERT_TRUE(page.has_value()) << page.error().text();
  // Left-out elements are not written, so writing a page back drops them.
  EXPECT_EQ(write(*page).value(), R"({"reviews":[{"id":"b","productValuation":0,"product":null}],"total":2})");
  ASSERT_EQ(page->reviews.left_out.size(), 1u);
  EXPECT_EQ(page->reviews.left_out[0].index, 1u);

  // Stored data is read element by element too, by its own strict rules.
  const auto stored = read<Page>(R"({"reviews":[{"id":"a","id":"b"},{"id":"c"}]})", Use::stored_data);
  ASSERT_TRUE(stored.has_value()) << stored.error().text();
  EXPECT_EQ(stored->reviews.size(), 1u);
  // The repeated id is refused under stored_data, but it costs only its own element; the review
  // "c" is still read.
  EXPECT_EQ(stored->reviews.left_out.at(0).error.refusal, Refusal::duplicate_field);
}

TEST(JsonRecordList, PagesAppendTheirRecordsAndTheirLeftOuts) {
  auto first = read<RecordList<Review>>(R"([{"id":"a"},{"id":2}])", Use::answer_text).value();
  // Both pages hold one good and one refused element, so the sums are 2 read, 2 left out and 4 in
  // all.
  first.append(read<RecordList<Review>>(R"([{"id":false},{"id":"b"}])", Use::answer_text).value());
  EXPECT_EQ(first.size(), 2u);
  EXPECT_EQ(first.left_out.size(), 2u);
  EXPECT_EQ(first.element_count(), 4u);
}

}  // namespace
}  // namespace quillon::json
