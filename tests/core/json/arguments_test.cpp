/*
 * Tests Arguments, which takes a JSON payload apart by its top-level keys and hands out each value
 * through find, to be read as a type only afterwards. A value of the wrong type therefore fails on
 * its own when it is read, while broken JSON fails the parse itself.
 */
#include "core/json/arguments.h"

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/core/json/json_test_records.h"

namespace quillon::json {
namespace {

using test_records::R;

TEST(JsonArguments, EachArgumentIsReadFromItsOwnValue) {
  const auto arguments =
      Arguments::parse(R"( {"dateFrom":"2025-01-01", "ids":[1, 2], "rule":{"id":1,"id":2}, "dateFrom":"2025-02-01"} )");
  ASSERT_TRUE(arguments.has_value());
  // dateFrom appears twice and the later value wins, whereas the repeated id inside the record R
  // is an error when the rule is read.
  EXPECT_EQ(read<std::string>(arguments->find("dateFrom").value(), Use::arguments).value(), "2025-02-01");
  EXPECT_EQ(read<std::vector<std::int64_t>>(arguments->find("ids").value(), Use::arguments).value(),
            (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(read<R>(arguments->find("rule").value(), Use::arguments).error().text(), "duplicate field `id`");
  EXPECT_EQ(read<std::int64_t>(arguments->find("ids").value(), Use::arguments).error().text(),
            "invalid type: sequence, expected i64");
  EXPECT_FALSE(arguments->find("dateTo").has_value());
}

TEST(JsonArguments, APayloadThatIsNoObjectHasNoKeys) {
  // The last payload is a string with the very text looked up, which must not count as a key.
  for (const char* payload : {"null", "[1,2]", "\"dateFrom\""}) {
    const auto arguments = Arguments::parse(payload);
    ASSERT_TRUE(arguments.has_value()) << payload;
    EXPECT_FALSE(arguments->find("dateFrom").has_value());
  }
  const auto broken = Arguments::parse(R"({"a":1,)");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().text(), "EOF while parsing a value");
}

}  // namespace
}  // namespace quillon::json
