// Collapsing runs of Unicode white space into one blank, for quotes shown on one line.

#include "core/text/white_space.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace quillon::text {
namespace {

TEST(WhiteSpace, CollapsesEachRunIntoOneBlank) {
  const std::pair<std::string, std::string> cases[] = {
      {"шов\n\n  разошёлся", "шов разошёлся"},
      {"a\u00A0\u2009b\u3000", "a b "},
      {"\tx", " x"},
      {"a\u200Bb", "a\u200Bb"},
      {std::string("a \xff  b", 6), std::string("a \xff b", 5)},
      {"", ""},
  };
  for (const auto& [text, collapsed] : cases) EXPECT_EQ(collapse_white_space(text), collapsed) << text;
}

}  // namespace
}  // namespace quillon::text
