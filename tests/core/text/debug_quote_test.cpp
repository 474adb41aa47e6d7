// Quoting for messages and debug lines.

#include <gtest/gtest.h>

#include <string>

#include "core/text/debug_quote.h"

namespace quillon::text {
namespace {

TEST(DebugQuoted, EscapesControlsAndKeepsCyrillic) {
  EXPECT_EQ(debug_quoted(std::string("a\"b\\c\n\t\0\x01ё", 11)), R"("a\"b\\c\n\t\0\u{1}ё")");
  EXPECT_EQ(debug_quoted("\r\x7f\xc2\x85Ж"), R"("\r\u{7f}\u{85}Ж")");
  EXPECT_EQ(debug_quoted(""), R"("")");
}

}  // namespace
}  // namespace quillon::text
