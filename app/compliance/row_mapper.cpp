/*
 * Turns five kinds of marketplace record into the rows of their tables, field by field. Each
 * mapper tests the key first and the date second, and returns at the first one that is lacking.
 * Only after both tests does it build the row, so reading the optional key there always finds a
 * value. The two helpers at the top carry the shared treatment of photo lists and optional
 * date-times.
 */
#include "app/compliance/row_mapper.h"

#include <utility>
#include <vector>

#include "app/compliance/texts.h"
#include "core/json/json.h"
#include "core/time/rfc3339.h"

namespace quillon::compliance {

namespace {

// Writing a list of texts cannot fail.
std::string photo_urls_json(const std::vector<std::string>& photo_urls) {
  // The move picks the overload of value_or that hands the text over instead of copying it. The
  // fallback is itself an array, so the column holds a JSON list on either path.
  return std::move(json::write(photo_urls)).value_or("[]");
}

// An absent date-time stays absent and does not become an empty text, so a reader of the row can
// still tell that the marketplace gave none.
std::optional<std::string> stored_spelling(const std::optional<std::string>& stamp) {
  if (!stamp) return std::nullopt;
  return time::stored_rfc3339_spelling(*stamp);
}

}  // namespace

Keyed<WbPenaltyRow> map_penalty_row(const market::WBMeasurementPenalty& penalty, std::string_view synced_at,
                                    std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  // The order of the two tests decides the count: a record lacking both its id and its day is
  // reported as one without id, and once only.
  if (!penalty.dimId) return std::unexpected(texts::penalties_without_id);
  if (penalty.dtBonus.empty()) return std::unexpected(texts::penalties_without_day);
  // Designated initialisers must follow the order in which the row declares its members. A member
  // added to the row but not named here silently takes its default value.
  return WbPenaltyRow{
      .dim_id = *penalty.dimId,
      .nm_id = penalty.nmId,
      .subject_name = penalty.subjectName,
      .prc_over = penalty.prcOver,
      .volume = penalty.volume,
      .width = penalty.width,
      .length = penalty.length,
      .height = penalty.height,
      .volume_sup = penalty.volumeSup,
      .width_sup = penalty.widthSup,
      .length_sup = penalty.lengthSup,
      .height_sup = penalty.heightSup,
      .photo_urls_json = photo_urls_json(penalty.photoUrls),
      .dt_bonus = time::stored_rfc3339_spelling(penalty.dtBonus),
      .is_valid = penalty.isValid,
      .is_valid_dt = stored_spelling(penalty.isValidDt),
      .reversal_amount = penalty.reversalAmount,
      .penalty_amount = penalty.penaltyAmount,
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
      .synced_at = std::string(synced_at),
  };
}

// Keyed by dimId like a penalty, but with no amount and no validity fields, and with the day taken
// from `dt`.
Keyed<WbWarehouseMeasurementRow> map_warehouse_measurement_row(const market::WBWarehouseMeasurement& measurement,
                                                               std::string_view synced_at,
                                                               std::optional<std::string> raw_ref_sha,
                                                               std::int64_t seller_id) {
  // A missing id is an empty optional, not a zero: an id of 0 passes this test and is stored as 0.
  if (!measurement.dimId) return std::unexpected(texts::measurements_without_id);
  if (measurement.dt.empty()) return std::unexpected(texts::measurements_without_day);
  return WbWarehouseMeasurementRow{
      .dim_id = *measurement.dimId,
      .nm_id = measurement.nmId,
      .subject_name = measurement.subjectName,
      .volume = measurement.volume,
      .width = measurement.width,
      .length = measurement.length,
      .height = measurement.height,
      .photo_urls_json = photo_urls_json(measurement.photoUrls),
      .dt = time::stored_rfc3339_spelling(measurement.dt),
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
      .synced_at = std::string(synced_at),
  };
}

// The key tested here is the article, nmId, since a deduction has no dimId. The old and new goods
// fields are copied side by side without being compared, so a row may carry equal or empty values
// on both sides.
Keyed<WbDeductionRow> map_deduction_row(const market::WBDeduction& deduction, std::string_view synced_at,
                                        std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  if (!deduction.nmId) return std::unexpected(texts::deductions_without_id);
  if (deduction.dtBonus.empty()) return std::unexpected(texts::deductions_without_day);
  return WbDeductionRow{
      .dt_bonus = time::stored_rfc3339_spelling(deduction.dtBonus),
      .nm_id = *deduction.nmId,
      .old_shk_id = deduction.oldShkId,
      .old_color = deduction.oldColor,
      .old_size = deduction.oldSize,
      .old_sku = deduction.oldSku,
      .old_vendor_code = deduction.oldVendorCode,
      .new_shk_id = deduction.newShkId,
      .new_color = deduction.newColor,
      .new_size = deduction.newSize,
      .new_sku = deduction.newSku,
      .new_vendor_code = deduction.newVendorCode,
      .bonus_summ = deduction.bonusSumm,
      .bonus_type = deduction.bonusType,
      .photo_urls_json = photo_urls_json(deduction.photoUrls),
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
      .synced_at = std::string(synced_at),
  };
}

// The marketplace spells this key nmID, where penalties and deductions have nmId; all of them end
// in the column `nm_id`.
Keyed<WbGoodsLabelingRow> map_goods_labeling_row(const market::WBGoodsLabelingItem& item, std::string_view synced_at,
                                                 std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  if (!item.nmID) return std::unexpected(texts::labeling_without_id);
  if (item.date.empty()) return std::unexpected(texts::labeling_without_day);
  return WbGoodsLabelingRow{
      .amount = item.amount,
      .date = time::stored_rfc3339_spelling(item.date),
      .income_id = item.incomeId,
      .nm_id = *item.nmID,
      .shk_id = item.shkID,
      .sku = item.sku,
      .photo_urls_json = photo_urls_json(item.photoUrls),
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
      .synced_at = std::string(synced_at),
  };
}

// An order is placed by its week, and the start of the week is the date that must be present. The
// end is respelled in the same way, and both are needed later, when the lists test whether a week
// overlaps a period. No photo list is written for these rows.
Keyed<WbAntifraudOrderRow> map_antifraud_row(const market::WBAntifraudOrder& order, std::string_view synced_at,
                                             std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  if (!order.nmID) return std::unexpected(texts::antifraud_without_id);
  if (order.dateFrom.empty()) return std::unexpected(texts::antifraud_without_day);
  return WbAntifraudOrderRow{
      .nm_id = *order.nmID,
      .sum = order.sum,
      .currency = order.currency,
      .date_from = time::stored_rfc3339_spelling(order.dateFrom),
      .date_to = time::stored_rfc3339_spelling(order.dateTo),
      .raw_ref_sha = std::move(raw_ref_sha),
      .seller_id = seller_id,
      .synced_at = std::string(synced_at),
  };
}

}  // namespace quillon::compliance
