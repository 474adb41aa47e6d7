/*
 * Checks three small helpers by their exact output: building a query string, cutting text by
 * characters, and turning a status code into a status line.
 */
#include <gtest/gtest.h>

#include "core/text/truncate.h"
#include "market/http/build_query.h"
#include "market/http/status_text.h"

namespace quillon::market {
namespace {

TEST(BuildQuery, EncodesEveryByteButTheUnreserved) {
  EXPECT_EQ(build_query("https://h/p", {{"a", "x y"}, {"b", "1:2"}}), "https://h/p?a=x%20y&b=1%3A2");
  // A base address that already has a query is extended with `&` instead of a second `?`.
  EXPECT_EQ(build_query("https://h/p?z=1", {{"a", "1"}}), "https://h/p?z=1&a=1");
  EXPECT_EQ(build_query("https://h/p", {}), "https://h/p");
  EXPECT_EQ(build_query("https://h/p", {{"k", "-._~"}}), "https://h/p?k=-._~");
  // The letter ё is two bytes in UTF-8, D1 91, and each byte is escaped by itself, as %D1%91.
  // Inside a value `&` and `=` become %26 and %3D, or they would split the pair.
  EXPECT_EQ(build_query("https://h/p", {{"dateFrom", "2025-03-01"}, {"ё", "ё&="}}),
            "https://h/p?dateFrom=2025-03-01&%D1%91=%D1%91%26%3D");
}

TEST(TruncateChars, CutsBetweenCharacters) {
  // Each of these letters takes two bytes, so a limit of 2 keeps four bytes; a cut by bytes would
  // leave only one letter.
  EXPECT_EQ(text::truncate_chars("абв", 2), "аб");
  EXPECT_EQ(text::truncate_chars("аб", 5), "аб");
  EXPECT_EQ(text::truncate_chars("абв", 0), "");
}

TEST(StatusText, ReasonFromTheTable) {
  EXPECT_EQ(status_text(200), "200 OK");
  EXPECT_EQ(status_text(204), "204 No Content");
  EXPECT_EQ(status_text(429), "429 Too Many Requests");
  EXPECT_EQ(status_text(500), "500 Internal Server Error");
  EXPECT_EQ(status_text(299), "299 <unknown status code>");
  EXPECT_EQ(status_text(100), "100 Continue");
  EXPECT_EQ(status_text(511), "511 Network Authentication Required");
}

}  // namespace
}  // namespace quillon::market
