// The Russian form of a noun by its count, as every native text and log line takes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/text/plural_ru.h"

namespace quillon::text {
namespace {

TEST(PluralRu, TheNounTakesTheFormItsCountAsks) {
  const struct {
    std::int64_t n;
    std::string counted;
  } cases[] = {
      {0, "0 товаров"},    {1, "1 товар"},      {2, "2 товара"},     {5, "5 товаров"},   {11, "11 товаров"},
      {12, "12 товаров"},  {14, "14 товаров"},  {21, "21 товар"},    {22, "22 товара"},  {25, "25 товаров"},
      {101, "101 товар"},  {111, "111 товаров"}, {112, "112 товаров"}, {-1, "-1 товар"}, {-22, "-22 товара"},
  };
  for (const auto& c : cases) EXPECT_EQ(count_ru(c.n, "товар", "товара", "товаров"), c.counted);
  EXPECT_EQ(plural_ru(INT64_MIN, "a", "b", "c"), "c");  // …808, without overflow at the bottom of the range
}

}  // namespace
}  // namespace quillon::text
