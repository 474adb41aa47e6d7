/*
 * Checks which SQLite values convert to which C++ types and how a refusal is reported. Most cases
 * pass an SQL expression to a helper that selects it as column v in a new database and reads
 * column 0; refusals are then checked for their kind, the value or storage class named, and the
 * column. The last test steps a statement by hand to read text views.
 */
#include "core/sqlite/connection.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>

using namespace quillon::sqlite;

namespace {

// Reads column 0 of "SELECT <expression> AS v" as T.
template <class T>
std::expected<T, Error> read(std::string_view expression) {
  auto db = Connection::open(":memory:", default_open_flags, std::chrono::milliseconds(0));
  EXPECT_TRUE(db);
  return db->query_one(fmt::format("SELECT {} AS v", expression), {}, first_column<T>);
}

// An ASSERT leaves only this function, so the calling test goes on with its other cases. `found`
// is the storage class or the number that the message must contain.
void expect_kind(const auto& result, ErrorKind kind, std::string_view found) {
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, kind);
  EXPECT_NE(result.error().message.find(found), std::string::npos) << result.error().message;
  EXPECT_NE(result.error().message.find("index: 0, name: v"), std::string::npos) << result.error().message;
}

}  // namespace

TEST(SqliteRow, AcceptedConversions) {
  // This is 2^53 + 1, which a double cannot hold, so a read that went through one would give a
  // different number.
  EXPECT_EQ(read<std::int64_t>("9007199254740993"), 9007199254740993);
  EXPECT_EQ(read<std::int32_t>("-2147483648"), -2147483648LL);
  EXPECT_EQ(read<bool>("5"), true);
  EXPECT_EQ(read<bool>("0"), false);
  // An integer may be read as a double, but not the other way round: 7.0 is refused as an integer
  // below, although it has no fraction.
  EXPECT_EQ(read<double>("3"), 3.0);
  EXPECT_EQ(read<double>("2.5"), 2.5);
  EXPECT_EQ(read<std::string>("'Выручка'"), "Выручка");
  EXPECT_EQ(read<std::optional<std::string>>("NULL"), std::nullopt);
  EXPECT_EQ(read<std::optional<std::int64_t>>("7"), 7);
}

TEST(SqliteRow, RefusedConversionsNameColumnAndStorageClass) {
  expect_kind(read<std::int64_t>("'7'"), ErrorKind::invalid_column_type, "Text");
  expect_kind(read<std::int64_t>("7.0"), ErrorKind::invalid_column_type, "Real");
  expect_kind(read<bool>("1.0"), ErrorKind::invalid_column_type, "Real");
  expect_kind(read<double>("'1.5'"), ErrorKind::invalid_column_type, "Text");
  expect_kind(read<std::string>("42"), ErrorKind::invalid_column_type, "Integer");
  expect_kind(read<std::string>("x'41'"), ErrorKind::invalid_column_type, "Blob");
  expect_kind(read<std::string>("NULL"), ErrorKind::invalid_column_type, "Null");
  expect_kind(read<std::int64_t>("NULL"), ErrorKind::invalid_column_type, "Null");
  // The optional lets NULL through and nothing more; a value of the wrong class is still an error.
  expect_kind(read<std::optional<std::int64_t>>("'x'"), ErrorKind::invalid_column_type, "Text");
  // The type is right and only the size is wrong, so the kind differs from those above.
  // -2147483649 is one below the smallest value accepted earlier.
  expect_kind(read<std::int32_t>("3000000000"), ErrorKind::out_of_range, "3000000000");
  expect_kind(read<std::int32_t>("-2147483649"), ErrorKind::out_of_range, "-2147483649");
}

TEST(SqliteRow, TextViewsAreCheckedAsTextsAre) {
  auto db = Connection::open(":memory:", default_open_flags, std::chrono::milliseconds(0));
  ASSERT_TRUE(db);
  // C3 opens a two-byte character, but 28 cannot continue one, so the CAST gives a TEXT value that
  // is not valid UTF-8.
  auto statement = db->prepare("SELECT 'Выручка' AS v, CAST(x'C328' AS TEXT) AS w, 42 AS x, NULL AS y");
  ASSERT_TRUE(statement);
  // A statement has no current row until it has been stepped, so this must come before the reads.
  ASSERT_EQ(statement->step(), true);
  const Row row = statement->row();
  EXPECT_EQ(row.get<std::string_view>(0), "Выручка");
  EXPECT_EQ(row.get<std::string_view>(1).error().kind, ErrorKind::invalid_utf8);
  EXPECT_EQ(row.get<std::string_view>(2).error().kind, ErrorKind::invalid_column_type);
  EXPECT_EQ(row.get<std::optional<std::string_view>>(3), std::nullopt);
}
