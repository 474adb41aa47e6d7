// From marketplace compliance records to table rows: every field copied unchanged but the date-times'
// spelling, the photo list as compact JSON text, the last three columns from the arguments, no row
// for a record without its key or day; and a mapped row comes back from its table as it went in.

#include "app/compliance/row_mapper.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/compliance/store/lists.h"
#include "app/compliance/store/upserts.h"
#include "core/json/json.h"
#include "tests/app/db/store_test_support.h"

namespace quillon::compliance {
namespace {

using market::WBAntifraudOrder;
using market::WBDeduction;
using market::WBGoodsLabelingItem;
using market::WBMeasurementPenalty;
using market::WBWarehouseMeasurement;

constexpr const char* synced_at = "2024-06-01T08:00:00+00:00";

WBMeasurementPenalty penalty_with_photos(std::vector<std::string> photo_urls) {
  WBMeasurementPenalty penalty;
  penalty.dimId = 5;
  penalty.dtBonus = "2024-05-31T10:00:00";
  penalty.photoUrls = std::move(photo_urls);
  return penalty;
}

TEST(ComplianceRowMapper, PhotoListsBecomeCompactJsonText) {
  const struct {
    std::vector<std::string> photos;
    const char* text;
  } cases[] = {
      {{}, "[]"},
      {{"a\"b", "c\\d"}, R"(["a\"b","c\\d"])"},
      {{"https://x/1.jpg", "фото"}, R"(["https://x/1.jpg","фото"])"},
      {{"tab\there"}, R"(["tab\there"])"},
  };
  for (const auto& c : cases) {
    const auto row = map_penalty_row(penalty_with_photos(c.photos), synced_at, std::nullopt, 1).value();
    ASSERT_EQ(row.photo_urls_json, c.text);
    EXPECT_EQ(json::read<std::vector<std::string>>(*row.photo_urls_json, json::Use::stored_data).value(), c.photos);
  }
}

TEST(ComplianceRowMapper, FieldsAreCopiedAndNeverFilledFromEachOther) {
  WBDeduction deduction;
  deduction.dtBonus = "2024-05-10";
  deduction.nmId = 1;
  deduction.newShkId = 9;
  deduction.newSku = "12323332223";
  const auto row = map_deduction_row(deduction, synced_at, std::nullopt, 1).value();
  EXPECT_EQ(row.old_shk_id, std::nullopt);
  EXPECT_EQ(row.new_shk_id, 9);
  EXPECT_EQ(row.old_sku, std::nullopt);
  EXPECT_EQ(row.new_sku, "12323332223");
  EXPECT_EQ(row.photo_urls_json, "[]");

  const WBGoodsLabelingItem item{150, "2024-05-01", std::nullopt, 123, 5, std::nullopt, {}};
  const auto fine = map_goods_labeling_row(item, synced_at, std::string(64, 'f'), 2).value();
  EXPECT_EQ(fine.nm_id, 123);
  EXPECT_EQ(fine.shk_id, 5);
  EXPECT_EQ(fine.income_id, std::nullopt);
  EXPECT_EQ(fine.raw_ref_sha, std::string(64, 'f'));
  EXPECT_EQ(fine.seller_id, 2);
  EXPECT_EQ(fine.synced_at, synced_at);

  const auto order = map_antifraud_row({12, 1500.5, "RUB", "2024-05-06", "2024-05-12"}, "t", std::nullopt, 3).value();
  EXPECT_EQ(order, (WbAntifraudOrderRow{12, 1500.5, "RUB", "2024-05-06", "2024-05-12", std::nullopt, 3, "t"}));
}

TEST(ComplianceRowMapper, ARecordWithoutItsKeyOrDayGivesNoRowButSaysWhatItLacks) {
  WBMeasurementPenalty penalty = penalty_with_photos({});
  penalty.dimId.reset();
  WBMeasurementPenalty undated = penalty_with_photos({});
  undated.dtBonus.clear();
  WBWarehouseMeasurement measurement{.dimId = 1, .nmId = 2, .dt = "2024-05-05"};
  WBWarehouseMeasurement measurement_without_id = measurement;
  measurement_without_id.dimId.reset();
  WBWarehouseMeasurement undated_measurement = measurement;
  undated_measurement.dt.clear();
  const WBDeduction deduction{.dtBonus = "2024-05-10", .nmId = 1};
  WBDeduction deduction_without_id = deduction;
  deduction_without_id.nmId.reset();
  WBDeduction undated_deduction = deduction;
  undated_deduction.dtBonus.clear();
  const WBGoodsLabelingItem fine{.amount = 1, .date = "2024-05-01", .nmID = 3};
  WBGoodsLabelingItem fine_without_id = fine;
  fine_without_id.nmID.reset();
  WBGoodsLabelingItem undated_fine = fine;
  undated_fine.date.clear();
  const WBAntifraudOrder order{.nmID = 4, .dateFrom = "2024-05-06"};
  WBAntifraudOrder order_without_id = order;
  order_without_id.nmID.reset();
  WBAntifraudOrder undated_order = order;
  undated_order.dateFrom.clear();

  const auto lacks = [](const auto& mapped) { return mapped ? std::string("a row") : std::string(mapped.error()); };
  const std::pair<std::string, std::string> cases[] = {
      {lacks(map_penalty_row(penalty, synced_at, std::nullopt, 1)), "штрафов за габариты без dimId"},
      {lacks(map_penalty_row(undated, synced_at, std::nullopt, 1)), "штрафов за габариты без dtBonus"},
      {lacks(map_warehouse_measurement_row(measurement, synced_at, std::nullopt, 1)), "a row"},
      {lacks(map_warehouse_measurement_row(measurement_without_id, synced_at, std::nullopt, 1)),
       "замеров склада без dimId"},
      {lacks(map_warehouse_measurement_row(undated_measurement, synced_at, std::nullopt, 1)), "замеров склада без dt"},
      {lacks(map_deduction_row(deduction, synced_at, std::nullopt, 1)), "a row"},
      {lacks(map_deduction_row(deduction_without_id, synced_at, std::nullopt, 1)), "удержаний без nmId"},
      {lacks(map_deduction_row(undated_deduction, synced_at, std::nullopt, 1)), "удержаний без dtBonus"},
      {lacks(map_goods_labeling_row(fine, synced_at, std::nullopt, 1)), "a row"},
      {lacks(map_goods_labeling_row(fine_without_id, synced_at, std::nullopt, 1)), "штрафов за маркировку без nmID"},
      {lacks(map_goods_labeling_row(undated_fine, synced_at, std::nullopt, 1)), "штрафов за маркировку без date"},
      {lacks(map_antifraud_row(order, synced_at, std::nullopt, 1)), "a row"},
      {lacks(map_antifraud_row(order_without_id, synced_at, std::nullopt, 1)), "самовыкупов без nmID"},
      {lacks(map_antifraud_row(undated_order, synced_at, std::nullopt, 1)), "самовыкупов без dateFrom"},
  };
  for (const auto& [found, expected] : cases) EXPECT_EQ(found, expected);
}

TEST(ComplianceRowMapper, DateTimesAreStoredInTheirOneSpelling) {
  WBMeasurementPenalty penalty = penalty_with_photos({});
  penalty.dtBonus = "2024-05-14t21:30:00z";
  penalty.isValidDt = "2024-05-14 21:30:00.123456789+03:00";
  const auto row = map_penalty_row(penalty, synced_at, std::nullopt, 1).value();
  EXPECT_EQ(row.dt_bonus, "2024-05-14T21:30:00Z");
  EXPECT_EQ(row.is_valid_dt, "2024-05-14T21:30:00.123456789+03:00");
  const auto order = map_antifraud_row({.nmID = 4, .dateFrom = "2024-05-06", .dateTo = "2024-05-12"}, synced_at,
                                       std::nullopt, 1)
                         .value();
  EXPECT_EQ(order.date_from, "2024-05-06");  // a date alone is no date-time: as written
}

class MappedRows : public db::test::StoreTest {};

// The JSON text of rows, for readable differences.
template <class Row>
std::string text_of(const std::vector<Row>& rows) {
  return json::write(rows).value();
}

// A full and a bare record of each family, mapped, upserted and listed again (newest first).
TEST_F(MappedRows, ComeBackFromTheirTablesUnchanged) {
  const std::optional<std::string> sha = std::string(64, 'a');
  const std::vector penalties{
      map_penalty_row(penalty_with_photos({}), synced_at, std::nullopt, 1).value(),
      map_penalty_row({98151405, 9234567890, "Костюмы", 130.71, 6.47, 7, 28, 33, 4.95, 30, 33, 5,
                       {"https://x/1.webp"}, "2024-05-02T00:00:00Z", false, "2024-05-01T13:35:57Z", 0.0, 449.83},
                      synced_at, sha, 1)
          .value()};
  const std::vector measurements{
      map_warehouse_measurement_row({1, 2, "", 16.25, 26, 25, 25, {"https://x/1.jpg"}, "2024-05-05"}, synced_at,
                                    sha, 1)
          .value(),
      map_warehouse_measurement_row({3, 4, {}, {}, {}, {}, {}, {}, "2024-05-04"}, synced_at, std::nullopt, 1)
          .value()};
  const std::vector deductions{
      map_deduction_row({"2024-05-02", 544454, 26624352356, "синий", "A", "54532562", "23535", 123333223, "голубой",
                         "B", "12323332223", "v2", 0.1, "подмена", {"https://x/1.jpg"}},
                        synced_at, sha, 1)
          .value(),
      map_deduction_row({"2024-05-01", 1, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 1e-7, {}, {}}, synced_at,
                        std::nullopt, 1)
          .value()};
  const std::vector fines{
      map_goods_labeling_row({1500, "2024-05-02", 42, 49434732, 17346434621, "sku", {"a", "b"}}, synced_at, sha, 1)
          .value(),
      map_goods_labeling_row({0.5, "2024-05-01", {}, 1, {}, {}, {}}, synced_at, std::nullopt, 1).value()};
  const std::vector orders{
      map_antifraud_row({12, 1500.5, "RUB", "2024-05-06", "2024-05-12"}, synced_at, sha, 1).value(),
      map_antifraud_row({30, 0, {}, "2024-05-06", "2024-05-12"}, synced_at, std::nullopt, 1).value()};

  ASSERT_TRUE(upsert_wb_penalties(db(), penalties));
  ASSERT_TRUE(upsert_wb_warehouse_measurements(db(), measurements));
  ASSERT_TRUE(upsert_wb_deductions(db(), deductions));
  ASSERT_TRUE(upsert_wb_goods_labeling(db(), fines));
  ASSERT_TRUE(upsert_wb_antifraud_orders(db(), orders));

  const char* from = "2024-05-01";
  const char* to = "2024-05-31";
  EXPECT_EQ(text_of(list_wb_penalties(db(), from, to, 1).value()), text_of(penalties));
  EXPECT_EQ(text_of(list_wb_warehouse_measurements(db(), from, to, 1).value()), text_of(measurements));
  EXPECT_EQ(text_of(list_wb_deductions(db(), from, to, 1).value()), text_of(deductions));
  EXPECT_EQ(text_of(list_wb_goods_labeling(db(), from, to, 1).value()), text_of(fines));
  EXPECT_EQ(text_of(list_wb_antifraud_orders(db(), from, to, 1).value()), text_of(orders));
}

}  // namespace
}  // namespace quillon::compliance
