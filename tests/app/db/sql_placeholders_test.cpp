/*
 * Pins the placeholder list: comma-separated and numbered from ?3, so 12 ids end at ?14 and none
 * give "".
 */
#include "app/db/sql_placeholders.h"

#include <gtest/gtest.h>

namespace quillon::db {
namespace {

TEST(IdPlaceholders, NumbersOnePerIdFromThree) {
  EXPECT_EQ(id_placeholders(0), "");
  EXPECT_EQ(id_placeholders(1), "?3");
  EXPECT_EQ(id_placeholders(3), "?3,?4,?5");
  EXPECT_TRUE(id_placeholders(12).ends_with(",?13,?14"));
}

}  // namespace
}  // namespace quillon::db
