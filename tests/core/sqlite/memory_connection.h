#pragma once
// A connection to a database of its own in memory, for the tests of one connection's work.

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "core/sqlite/connection.h"

namespace quillon::sqlite::test {

inline Connection memory_connection() {
  auto connection = Connection::open(":memory:", default_open_flags, std::chrono::milliseconds(5000));
  EXPECT_TRUE(connection) << connection.error().message;
  return std::move(*connection);
}

}  // namespace quillon::sqlite::test
