// The texts a pool keeps: copies that outlive their source and the pool's moves, one copy of an
// equal text and its look-up, and texts longer than a block.

#include "core/text/text_pool.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quillon::text {
namespace {

TEST(TextPool, CopiesOutliveTheirSourceAndTheMovesOfThePool) {
  TextPool pool;
  std::vector<std::string_view> views;
  for (int n = 0; n < 20'000; ++n) {
    std::string source = "srid-" + std::to_string(n);
    views.push_back(pool.copied(source));
    source.assign(source.size(), 'x');
  }
  views.push_back(pool.copied(std::string(100'000, 'y')));
  const TextPool moved = std::move(pool);
  for (int n = 0; n < 20'000; ++n) EXPECT_EQ(views[n], "srid-" + std::to_string(n));
  EXPECT_EQ(views.back(), std::string(100'000, 'y'));
}

TEST(TextPool, KeepsOneCopyOfEqualTexts) {
  TextPool pool;
  const std::string_view first = pool.kept(std::string("Коледино"));
  const std::string_view again = pool.kept(std::string("Коледино"));
  EXPECT_EQ(first.data(), again.data());
  EXPECT_NE(pool.kept("Тула").data(), first.data());
  EXPECT_EQ(pool.kept(""), "");
  // Only a kept text is found, never a copy.
  EXPECT_EQ(pool.found(std::string("Коледино"))->data(), first.data());
  EXPECT_EQ(pool.found(pool.copied("Казань")), std::nullopt);
}

}  // namespace
}  // namespace quillon::text
