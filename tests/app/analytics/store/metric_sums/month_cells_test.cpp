// The packed month cells: every bit of the sums comes back, products of any id in order, and a row
// that does not unpack fails its read instead of answering figures.

#include "app/analytics/store/metric_sums/month_cells.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/analytics/analytics_store_support.h"

namespace quillon::analytics::test {
namespace {

// The packing is tested first as plain bytes, by packing cells and unpacking them again, and then
// in the metric_month_sums table through additions and visits. A table row holds one month and
// metric, with the cells of its products packed together. Sums are compared bit by bit where
// exactness is the point. Bytes that do not unpack must come back as an error, never as part of
// the figures.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();

// Plain equality would take -0.0 for 0.0 and would call a NaN different from itself; comparing the
// bytes does neither.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const Sums& a, const Sums& b) {
  return a.rows == b.rows && same_bits(a.total, b.total) && same_bits(a.abs_total, b.abs_total) &&
         same_bits(a.square_total, b.square_total);
}

// Sums are written as total, absolute total, square total and row count. In the cell of product 0
// the total 0.1 + 0.2 and the longer literal are the same double, while product 1 has an absolute
// total of 7.5 beside a total of 2.5.
TEST(MonthCellsPacking, EveryBitOfTheSumsComesBack) {
  // Sums of one sign (the absolute sum left out), of both signs, a negative zero, an infinity, the
  // smallest and largest ids, the account.
  const std::vector<ProductSums> cells = {
      {lowest, {-1.5, 1.5, 2.25, 1}},
      {-7, {-0.0, 0.0, 0.0, 2}},
      {0, {0.1 + 0.2, 0.30000000000000004, 0.1, 3}},
      {1, {2.5, 7.5, 31.25, 4}},
      {2, {infinity, infinity, infinity, 5}},
      {123456789, {1e300, 1e300, infinity, 300}},
      {highest, {std::nextafter(1.0, 2.0), 1.0, 5e-324, highest}},
  };
  const auto unpacked = unpack_sums(pack_cells(cells));
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().message;
  ASSERT_EQ(unpacked->size(), cells.size());
  for (std::size_t at = 0; at < cells.size(); ++at) {
    EXPECT_EQ((*unpacked)[at].product, cells[at].product) << at;
    EXPECT_TRUE(same_bits((*unpacked)[at].sums, cells[at].sums)) << at;
  }

  const std::vector<ProductWeightedSums> weighted = {{-3, {-12.5, 2, 1}}, {5, {0.1, 1e-9, 40}}};
  const auto weighted_back = unpack_weighted_sums(pack_cells(weighted));
  ASSERT_TRUE(weighted_back.has_value()) << weighted_back.error().message;
  // Plain equality is enough here, as these values include no zero and no NaN.
  EXPECT_EQ(*weighted_back, weighted);
}

TEST(MonthCellsPacking, CellsThatLeaveTheirSquaresOutKeepTheOtherSumsAndAnswerNoSquare) {
  const std::vector<ProductSums> cells = {{3, {-1.5, 1.5, 2.25, 1}}, {8, {2.5, 7.5, 31.25, 4}}};
  const std::string kept = pack_cells(cells);
  const std::string left_out = pack_cells(cells, Squares::left_out);
  // Leaving the squares out saves one double per cell, 16 bytes for these two, and must not change
  // the size of anything else.
  EXPECT_EQ(left_out.size(), kept.size() - cells.size() * sizeof(double));
  const auto unpacked = unpack_sums(left_out);
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().message;
  ASSERT_EQ(unpacked->size(), cells.size());
  for (std::size_t at = 0; at < cells.size(); ++at) {
    const Sums& back = (*unpacked)[at].sums;
    EXPECT_EQ((*unpacked)[at].product, cells[at].product);
    EXPECT_EQ(back.rows, cells[at].sums.rows);
    EXPECT_TRUE(same_bits(back.total, cells[at].sums.total) && same_bits(back.abs_total, cells[at].sums.abs_total));
    // NaN marks the square sum as unknown. A 0 would pass for a real sum and spoil whatever is
    // worked out from it.
    EXPECT_TRUE(std::isnan(back.square_total));
  }
}

TEST(MonthCellsPacking, APackingThatDoesNotReadWholeIsRefused) {
  const std::string packed = pack_cells(std::vector<ProductSums>{{4, {1, 1, 1, 1}}, {9, {2, 2, 4, 1}}});
  // Some of these begin with cells that could be read, yet the whole packing must be refused. The
  // literals with a zero byte are given their length, because a string built from the bare literal
  // would end at that byte.
  const std::vector<std::string> broken = {
      packed.substr(0, packed.size() - 1),  // cut short
      packed + "\x01",                      // a cell begun past the last
      std::string("\x08\x00\x01", 3),       // a cell of no rows
      std::string("\x08\x01\x09", 3) + std::string(8, '\0'),  // a cell's first byte of no known form
      pack_cells(std::vector<ProductSums>{{4, {1, 1, 1, 1}}}) + std::string("\x00\x01", 2),  // a product repeated
  };
  for (const std::string& bytes : broken) {
    const auto unpacked = unpack_sums(bytes);
    ASSERT_FALSE(unpacked.has_value());
    EXPECT_EQ(unpacked.error().message, "malformed kept sums in metric_month_sums");
  }
}

class MonthCellsTest : public AnalyticsStoreTest {
 protected:
  // Lists the cells of the months from first to last, both included. Each cell is formatted into
  // its own string during the visit, so nothing refers to the cell afterwards.
  std::vector<std::string> visited(std::string_view first, std::string_view last) {
    std::vector<std::string> cells;
    ok(db().with_connection([&](sqlite::Connection& connection) {
      return visit_month_cells(connection, first, last, [&](const MonthCell& cell) {
        cells.push_back(fmt::format("{} {} {}: {} {}", cell.month, cell.metric, cell.product, cell.sums.total,
                                    cell.sums.rows));
      });
    }));
    return cells;
  }

  void add(const MonthSumDeltas& deltas) {
    ok(db().with_connection([&](sqlite::Connection& connection) { return add_to_month_cells(connection, deltas); }));
  }
};

TEST_F(MonthCellsTest, AdditionsMergeByProductAndACellOrRowLeftWithoutRowsGoes) {
  // The first addition meets an empty table, so it has to create both month rows.
  add({{{"2024-03", "выкупы_руб"}, {{9, {10, 10, 100, 1}}, {2, {5, 5, 25, 1}}}},
       {{"2024-04", "выкупы_руб"}, {{2, {1, 1, 1, 1}}}}});
  // Negative sums with a negative row count take an earlier addition back. Product 2 falls from 1
  // row to 0 and its cell goes, product 4 is new, and product 9 becomes 10 + 1.5 = 11.5 over 2
  // rows. April loses its only cell.
  add({{{"2024-03", "выкупы_руб"}, {{2, {-5, -5, -25, -1}}, {4, {3, 3, 9, 1}}, {9, {1.5, 1.5, 2.25, 1}}}},
       {{"2024-04", "выкупы_руб"}, {{2, {-1, -1, -1, -1}}}}});
  EXPECT_EQ(visited("2024-01", "2024-12"),
            (std::vector<std::string>{"2024-03 выкупы_руб 4: 3 1", "2024-03 выкупы_руб 9: 11.5 2"}));
  // A table row left behind with no cells would not show in visited(), so the months are read from
  // the table directly.
  EXPECT_EQ(rows("SELECT month FROM metric_month_sums"), std::vector<std::string>{"2024-03"});
  EXPECT_EQ(visited("2024-04", "2024-12"), std::vector<std::string>{});
}

TEST_F(MonthCellsTest, ARowThatIsNotPackedCellsFailsTheRead) {
  run("INSERT INTO metric_month_sums (month, metric, cells) VALUES ('2024-03', 'выкупы_руб', 'текст')");
  // The error is checked inside the callback and success is returned, since passing the expected
  // error on would make ok() fail the test.
  ok(db().with_connection([&](sqlite::Connection& connection) -> std::expected<void, sqlite::Error> {
    const auto read = visit_month_cells(connection, "2024-03", "2024-03", [](const MonthCell&) {});
    EXPECT_FALSE(read.has_value());
    return {};
  }));
}

}  // namespace
}  // namespace quillon::analytics::test
