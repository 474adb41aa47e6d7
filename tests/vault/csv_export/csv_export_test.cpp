// The CSV export: which names are exported, the file format of every storage class, and refusals.

#include <gtest/gtest.h>

#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/csv_export/csv_export.h"
#include "vault/csv_export/csv_fields.h"

namespace quillon::vault::test {
namespace {

// The three bytes of the UTF-8 byte order mark, which open each exported file and count towards
// its size.
constexpr std::string_view bom = "\xEF\xBB\xBF";

class CsvExportTest : public VaultTest {
 protected:
  fs::path folder() const { return vault_exports_dir(root()) / ("csv_" + std::string(stamp)); }

  std::expected<CsvExportResult, VaultError> export_names(std::vector<std::string> names) {
    return export_tables_csv(connection_, root(), names);
  }

  // The database has to be put in place before it is opened, hence the lambda. It runs after the
  // base class is constructed but before SetUp(), so root() and db_path() must be usable by then.
  sqlite::Connection connection_ = [this] {
    put_database(0);
    return open_plain(db_path());
  }();
};

TEST(CsvFields, EscapingAndReals) {
  const struct {
    std::string_view text;
    std::string_view field;
  } texts[] = {{"a,b", "\"a,b\""}, {"x\"y", "\"x\"\"y\""}, {"\r", "\"\r\""}, {"a\nb", "\"a\nb\""}, {"", ""},
               {"plain", "plain"}};
  for (const auto& c : texts) EXPECT_EQ(csv_escape_field(c.text), c.field) << c.text;
  // No exponent is ever expected: 1e21 is written out in full. Whole numbers lose their fraction,
  // minus zero keeps its sign, and infinities and NaN become empty fields.
  const struct {
    double value;
    std::string_view text;
  } reals[] = {{3.0, "3"}, {2.5, "2.5"}, {0.1, "0.1"}, {1e21, "1000000000000000000000"}, {1e-7, "0.0000001"},
               {-0.0, "-0"}, {-1.5, "-1.5"}, {1.0 / 0.0, ""}, {-1.0 / 0.0, ""}, {0.0 / 0.0, ""}};
  for (const auto& c : reals) EXPECT_EQ(csv_real_text(c.value), c.text) << c.value;
}

TEST_F(CsvExportTest, EveryStorageClassBecomesItsField) {
  // The columns have no declared type, so SQLite keeps each value in the class it was given. 9e999
  // overflows to infinity and ends as an empty field, like '' and NULL: the file does not tell
  // these three apart. The stray byte FF in row 13 comes out as U+FFFD.
  run_sql(connection_,
          "CREATE TABLE t (\"na,me\" , v);"
          "INSERT INTO t VALUES (1, 3.0), (2, 2.5), (3, 1e21), (4, 1e-7), (5, -0.0), (6, 9e999),"
          "(7, 'a,b'), (8, 'x\"y'), (9, char(13)), (10, ''), (11, NULL), (12, zeroblob(16)),"
          "(13, CAST(x'61FF62' AS TEXT)), (-14, 'Привет');");
  auto exported = export_names({"t"});
  ASSERT_TRUE(exported) << exported.error().message();
  // The header is escaped like any field. The literal is split before "b", which would otherwise
  // be read as one more digit of the hex escape.
  const std::string expected = std::string(bom) +
                               "\"na,me\",v\n1,3\n2,2.5\n3,1000000000000000000000\n4,0.0000001\n5,-0\n6,\n"
                               "7,\"a,b\"\n8,\"x\"\"y\"\n9,\"\r\"\n10,\n11,\n12,<BLOB:16 bytes>\n"
                               "13,a\xEF\xBF\xBD" "b\n-14,Привет\n";
  EXPECT_EQ(testing::read_text(folder() / "t.csv"), expected);
  ASSERT_EQ(exported->files.size(), 1u);
  EXPECT_EQ(exported->files[0].row_count, 14u);
  EXPECT_EQ(exported->files[0].size_bytes, expected.size());
}

TEST_F(CsvExportTest, MissingNamesAreSkippedAndRepeatedOnesCountedTwice) {
  run_sql(connection_, "CREATE TABLE t (a, b); INSERT INTO t VALUES (1, 2); CREATE VIEW w AS SELECT a FROM t;"
                       "CREATE TABLE e (x INTEGER, y TEXT);");
  // "T" counts as missing although SQLite takes t and T for the same table: names are matched
  // exactly. The repeated "t" gives two entries for one file, and the view w is exported like a
  // table.
  auto exported = export_names({"t", "missing", "T", "t", "w", "e"});
  ASSERT_TRUE(exported) << exported.error().message();
  EXPECT_EQ(exported->directory, folder());
  EXPECT_EQ(exported->skipped_missing, (std::vector<std::string>{"missing", "T"}));
  ASSERT_EQ(exported->files.size(), 4u);
  EXPECT_EQ(exported->files[0].table, "t");
  EXPECT_EQ(exported->files[1].table, "t");
  EXPECT_EQ(exported->files[1].path, folder() / "t.csv");
  EXPECT_EQ(exported->total_rows, 1u + 1u + 1u + 0u);
  EXPECT_EQ(testing::read_text(folder() / "w.csv"), std::string(bom) + "a\n1\n");
  EXPECT_EQ(testing::read_text(folder() / "e.csv"), std::string(bom) + "x,y\n");
  // 3 bytes of mark, 3 of header and 1 newline make 7: a table without rows still gets its header.
  EXPECT_EQ(exported->files[3].size_bytes, 3 + std::string("x,y").size() + 1);
  std::uint64_t sizes = 0;
  for (const auto& file : exported->files) sizes += file.size_bytes;
  EXPECT_EQ(exported->total_size_bytes, sizes);
  EXPECT_FALSE(fs::exists(folder() / "missing.csv"));
}

TEST_F(CsvExportTest, UnsafeNamesAreRefusedAfterTheFilesBeforeThem) {
  const std::string long_name(64, 'n');
  const std::string longest(63, 'n');
  run_sql(connection_, "CREATE TABLE t (a); CREATE TABLE " + long_name + " (a); CREATE TABLE " + longest +
                           " (a); CREATE TABLE \"x\"\"; DROP TABLE t; --\" (a);");
  // 63 characters pass and 64 are refused. Names are handled in order, so the files of the first
  // two are already written and stay.
  auto exported = export_names({"t", longest, long_name});
  ASSERT_FALSE(exported);
  EXPECT_EQ(exported.error().message(),
            "Integrity check failed: refusing to export table with unsafe identifier: " + long_name);
  EXPECT_TRUE(fs::exists(folder() / "t.csv"));
  EXPECT_TRUE(fs::exists(folder() / (longest + ".csv")));

  // A table of exactly this name was created above, the doubled quote in the SQL standing for one;
  // the name is therefore refused for its form and not skipped as missing.
  auto hostile = export_names({"x\"; DROP TABLE t; --"});
  ASSERT_FALSE(hostile);
  EXPECT_EQ(hostile.error().message(),
            "Integrity check failed: refusing to export table with unsafe identifier: x\"; DROP TABLE t; --");
  EXPECT_EQ(integer_of(connection_, "SELECT COUNT(*) FROM sqlite_master WHERE name = 't'"), 1);
}

}  // namespace
}  // namespace quillon::vault::test
