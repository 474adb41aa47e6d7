/*
 * Turns query rows into structs through the same field tables that the JSON code uses. Each struct
 * offers json_table(), and read_record, passed to a query as its row reader, fills the fields
 * listed there from the row's columns. The fixture gives each test two products, and the tests add
 * rows or change the SELECT to bring out conversion errors and shapes that do not fit.
 */
#include "core/sqlite/record_row.h"

#include "core/json/record.h"
#include "core/sqlite/connection.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quillon;
using namespace quillon::sqlite;

namespace {

// The field types decide what a column may hold: `quantity` is limited to 32 bits, and the two
// optional fields are the ones that take NULL.
struct ProductRow {
  std::int64_t id = 0;
  std::string name;
  std::int32_t quantity = 0;
  double price = 0;
  bool active = false;
  std::optional<std::string> note;
  std::optional<std::int64_t> supply;

  // The table is built on the first call and shared by later ones. Its order is the column order
  // of the full SELECTs below, so a field added or moved here needs the same change there.
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"ProductRow",
                                         {
                                             field<&ProductRow::id>("id"),
                                             field<&ProductRow::name>("name"),
                                             field<&ProductRow::quantity>("quantity"),
                                             field<&ProductRow::price>("price"),
                                             field<&ProductRow::active>("active"),
                                             field<&ProductRow::note>("note", optional),
                                             field<&ProductRow::supply>("supply", optional),
                                         }};
    return table;
  }
};

// A list has no matching SQLite storage class, so this record serves to show how such a field is
// refused.
struct TaggedRow {
  std::vector<std::string> tags;

  static const json::RecordTable& json_table() {
    using namespace json::fields;
    static const json::RecordTable table{"TaggedRow", {field<&TaggedRow::tags>("tags")}};
    return table;
  }
};

class SqliteRecordRow : public testing::Test {
 protected:
  void SetUp() override {
    // The columns after `name` have no declared type, so SQLite keeps each value in the class it
    // was given. 1200 stays an integer, and the 5 that a later test puts in `note` is not turned
    // into text.
    ASSERT_TRUE(db.execute_batch(
        "CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, quantity, price, active, note, supply);"
        "INSERT INTO products VALUES (1, 'Кружка', 3, 199.5, 1, NULL, 7);"
        "INSERT INTO products VALUES (2, 'Чайник', 0, 1200, 5, 'хрупкое', NULL);"));
  }

  // GoogleTest makes a new fixture object for each test, so each one starts with its own database
  // and rows added by one are not seen by another.
  Connection db = std::move(*Connection::open(":memory:", default_open_flags, std::chrono::milliseconds(0)));
};

}  // namespace

TEST_F(SqliteRecordRow, ColumnsFillFieldsInOrder) {
  auto rows = db.query_rows("SELECT id, name, quantity, price, active, note, supply FROM products ORDER BY id", {},
                            read_record<ProductRow>);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 2u);
  const ProductRow& mug = (*rows)[0];
  // One comparison covers the five plain fields; the optional ones follow on their own.
  EXPECT_EQ(std::tie(mug.id, mug.name, mug.quantity, mug.price, mug.active), std::make_tuple(1, "Кружка", 3, 199.5, true));
  EXPECT_EQ(mug.note, std::nullopt);
  EXPECT_EQ(mug.supply, 7);
  const ProductRow& kettle = (*rows)[1];
  EXPECT_EQ(kettle.price, 1200.0);  // an INTEGER read into a float field
  EXPECT_TRUE(kettle.active);       // any non-zero integer is true
  EXPECT_EQ(kettle.note, "хрупкое");
  EXPECT_EQ(kettle.supply, std::nullopt);
}

TEST_F(SqliteRecordRow, FaultsNameTheirColumn) {
  // Each row has a single fault. 3000000000 is above the 32-bit limit of 2147483647, and the CAST
  // makes a value of class TEXT whose one byte, FF, is not UTF-8. The last two put NULL in a
  // required text and an integer in an optional one.
  ASSERT_TRUE(db.execute_batch(
      "INSERT INTO products VALUES (3, 'Ложка', 3000000000, 1.0, 1, NULL, NULL);"
      "INSERT INTO products VALUES (4, CAST(x'ff' AS TEXT), 1, 1.0, 1, NULL, NULL);"
      "INSERT INTO products VALUES (5, NULL, 1, 1.0, 1, NULL, NULL);"
      "INSERT INTO products VALUES (6, 'Вилка', 1, 1.0, 1, 5, NULL);"));
  const std::tuple<int, ErrorKind, std::string_view> cases[] = {
      {3, ErrorKind::out_of_range, "Integer 3000000000 out of range at index: 2, name: quantity"},
      {4, ErrorKind::invalid_utf8, "Invalid UTF-8 text at index: 1, name: name"},
      {5, ErrorKind::invalid_column_type, "Invalid column type Null at index: 1, name: name"},
      {6, ErrorKind::invalid_column_type, "Invalid column type Integer at index: 5, name: note"},
  };
  for (const auto& [id, kind, message] : cases) {
    // Rows are fetched one at a time by id, so that one fault cannot hide the next.
    auto row = db.query_one("SELECT id, name, quantity, price, active, note, supply FROM products WHERE id = ?1", {id},
                            read_record<ProductRow>);
    ASSERT_FALSE(row) << id;
    EXPECT_EQ(row.error().kind, kind) << id;
    EXPECT_EQ(row.error().message, message);
  }
}

TEST_F(SqliteRecordRow, ShapeMismatchesAreErrors) {
  // Two columns cannot fill seven fields, and the mismatch is an error even though both columns
  // would fit the first two.
  auto short_row = db.query_one("SELECT id, name FROM products", {}, read_record<ProductRow>);
  ASSERT_FALSE(short_row);
  EXPECT_EQ(short_row.error().kind, ErrorKind::column_count);

  auto listed = db.query_one("SELECT name FROM products", {}, read_record<TaggedRow>);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().kind, ErrorKind::invalid_column_type);
  // The message names the field, since the column's text is valid and the fault lies in the
  // record's type.
  EXPECT_NE(listed.error().message.find("`tags`"), std::string::npos);
}
