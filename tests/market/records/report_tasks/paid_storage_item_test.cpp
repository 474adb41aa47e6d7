// The rows of the paid-storage report download: the published row, every row the published schema
// allows, and the reader's failures.

#include "market/records/report_tasks/paid_storage_item.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/market/records/published_variants.h"
#include "tests/market/records/record_fixtures.h"

namespace quillon::market {
namespace {

using testing::Failure;
using testing::element_failure_of;

TEST(WBPaidStorageItem, ThePublishedRowReads) {
  const auto rows = read_wb_paid_storage_items(
      testing::wb_fixture("analytics/api.v1.paid_storage.tasks.task_id.download.json"));
  ASSERT_TRUE(rows.has_value()) << rows.error().text();
  // Stops the test on an empty list, since front() below needs a row.
  ASSERT_EQ(rows->size(), 1u);
  const WBPaidStorageItem& row = rows->front();
  EXPECT_EQ(row.nmId, 1234567);
  EXPECT_EQ(row.warehousePrice, 7.65);
  EXPECT_EQ(row.volume, 12.0);
  EXPECT_EQ(row.palletCount, 0);
  EXPECT_EQ(row.date, "2023-10-01");
  EXPECT_EQ(row.warehouse, "Коледино");
}

TEST(WBPaidStorageItem, EveryPublishedAnswerReads) {
  using testing::Variant;
  const auto held_at = [](const std::vector<WBPaidStorageItem>& rows, std::string_view path) {
    const WBPaidStorageItem& row = rows.at(0);
    const std::optional<double> pallets = row.palletCount;
    if (path == "0.palletCount") return pallets ? fmt::format("{}", *pallets) : std::string{"none"};
    // Every path but the pallet count and 0.officeId falls to chrtId, so a table row for another
    // field needs its own branch here.
    const std::optional<std::int64_t> integer = path == "0.officeId" ? row.officeId : row.chrtId;
    return testing::held_text(integer);
  };
  // The published pallet count is 0, so one half more gives 0.5. The largest value,
  // 9007199254740991, prints with the same digits from a double, so one text serves both
  // palletCount and the integer officeId.
  const testing::VariantCase cases[] = {
      {"0.palletCount", Variant::fractional, "0.5"},
      {"0.palletCount", Variant::largest_exact, testing::largest_exact_text},
      {"0.palletCount", Variant::absent, "none"},
      {"0.officeId", Variant::largest_exact, testing::largest_exact_text},
      {"0.chrtId", Variant::absent, "none"},
  };
  testing::expect_each_variant_reads(testing::wb_fixture("analytics/api.v1.paid_storage.tasks.task_id.download.json"),
                                     cases, read_wb_paid_storage_items, held_at);
}

TEST(WBPaidStorageItem, EveryKeyMayBeAbsentAndIntegersAreReadExactly) {
  WBPaidStorageItem dated;
  dated.date = "2023-10-01";
  dated.logWarehouseCoef = 1.5;
  EXPECT_EQ(read_wb_paid_storage_items(R"([["2023-10-01",1.5]])").value(), std::vector{dated});
  // The key is nmId, so nmID is skipped as unknown and the row stays at its defaults, like that of
  // the empty array.
  EXPECT_EQ(read_wb_paid_storage_items(R"([{"nmID":5},[]])").value(), std::vector<WBPaidStorageItem>(2));
  EXPECT_EQ(read_wb_paid_storage_items(R"([{"warehousePrice":12}])").value().front().warehousePrice, 12.0);

  std::string values = "null";
  // Gives 23 nulls in all, one for each position of the array form; the case with one more must
  // fail.
  for (int i = 1; i < 23; ++i) values += ",null";
  // 9223372036854775808 is one above the largest 64-bit integer and is refused, not wrapped. A
  // repeated nmId reads, and a bare number is no barcode. The {} case fails the list itself, while
  // a faulty row is only left out.
  const Failure cases[] = {
      {R"([{"palletCount":1.5}])", "read"},  // published as a number
      {R"([{"palletCount":"1.5"}])", "invalid type: string \"1.5\", expected f64"},
      {R"([{"nmId":9223372036854775808}])", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"barcode":0}])", "invalid type: integer `0`, expected a string"},
      {R"([{"nmId":1,"nmId":1}])", "read"},
      {"[[" + values + "]]", "read"},
      {"[[" + values + ",null]]", "trailing characters"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(element_failure_of(read_wb_paid_storage_items(c.text)), c.error) << c.text;
}

}  // namespace
}  // namespace quillon::market
