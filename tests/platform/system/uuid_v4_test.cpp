// Random version-4 UUIDs in their two written forms.

#include <regex>

#include <gtest/gtest.h>

#include "platform/system/uuid_v4.h"

namespace quillon::platform {
namespace {

// The version digit 4 follows twelve hex digits, and the variant digit, one of 8, 9, a or b, three
// more: 12+1+3+1+15 makes 32 characters, or 36 with the four hyphens.
TEST(UuidV4, BothFormsCarryVersionAndVariantAndDoNotRepeat) {
  const std::regex hyphenated{"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"};
  const std::regex simple{"^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$"};
  const std::string first = random_uuid_v4(UuidForm::simple);
  EXPECT_TRUE(std::regex_match(first, simple)) << first;
  EXPECT_NE(random_uuid_v4(UuidForm::simple), first);
  const std::string id = random_uuid_v4(UuidForm::hyphenated);
  EXPECT_TRUE(std::regex_match(id, hyphenated)) << id;
}

}  // namespace
}  // namespace quillon::platform
