// The texts a large read keeps once in its pool: a text met again is the pool's one copy, and what
// is no valid text fails as Row::get fails it, whether the pool has met other texts or not.

#include "core/sqlite/kept_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/core/sqlite/memory_connection.h"

namespace quillon::sqlite {
namespace {

using Kept = std::expected<std::optional<std::string_view>, Error>;

// Each row of `values` (an SQL VALUES list of one column named v) through one pool.
std::vector<Kept> kept_rows(std::string_view values, bool optional, text::TextPool& pool) {
  auto connection = test::memory_connection();
  std::vector<Kept> kept;
  auto read = connection.visit_rows(
      std::string("SELECT column1 AS v FROM (VALUES ") + std::string(values) + ")", {},
      [&](const Row& row) -> std::expected<int, Error> {
        if (optional) {
          kept.push_back(kept_optional_text(row, 0, pool));
        } else {
          auto text = kept_text(row, 0, pool);
          kept.push_back(text ? Kept(*text) : Kept(std::unexpected(text.error())));
        }
        return 0;
      },
      [](int) {});
  EXPECT_TRUE(read) << read.error().message;
  return kept;
}

TEST(KeptText, ATextMetAgainIsThePoolsOneCopy) {
  text::TextPool pool;
  const std::string_view before = pool.kept("Тула");
  const auto kept = kept_rows("('Коледино'), ('Тула'), ('Коледино'), ('')", false, pool);
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(**kept[0], "Коледино");
  EXPECT_EQ(kept[1]->value().data(), before.data());
  EXPECT_EQ(kept[2]->value().data(), kept[0]->value().data());
  EXPECT_EQ(**kept[3], "");
}

TEST(KeptText, WhatIsNoValidTextFailsAsARowsTextDoes) {
  for (const bool optional : {false, true}) {
    text::TextPool pool;
    (void)pool.kept("Тула");
    const auto kept = kept_rows("('Тула'), (CAST(x'ff' AS TEXT)), (5), (x'54'), (NULL)", optional, pool);
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(**kept[0], "Тула");
    ASSERT_FALSE(kept[1]);
    EXPECT_EQ(kept[1].error().kind, ErrorKind::invalid_utf8);
    EXPECT_EQ(kept[1].error().message, "Invalid UTF-8 text at index: 0, name: v");
    for (const std::size_t at : {2u, 3u}) {
      ASSERT_FALSE(kept[at]) << at;
      EXPECT_EQ(kept[at].error().kind, ErrorKind::invalid_column_type) << at;
    }
    if (optional) {
      EXPECT_EQ(kept[4], Kept(std::nullopt));
    } else {
      ASSERT_FALSE(kept[4]);
      EXPECT_EQ(kept[4].error().message, "Invalid column type Null at index: 0, name: v");
    }
  }
}

}  // namespace
}  // namespace quillon::sqlite
