/*
 * Builds one store row per call from the few values a test varies, an identifier and the dates,
 * and derives the row's other identifiers from the one given. Repeated calls with the same
 * arguments give equal rows, which the repeat-batch tests rest on when they expect a second write
 * to add nothing. A test that needs another seller, a missing id or a raw reference changes that
 * field on the returned copy.
 */
#pragma once
// Small rows of the five compliance tables for the store tests: the required columns set, every
// optional one none, seller 1, and a fixed sync stamp.

#include <cstdint>
#include <string>
#include <utility>

#include "app/compliance/store/rows.h"

namespace quillon::compliance::test {

inline constexpr const char* compliance_synced_at = "2024-06-01T08:00:00+00:00";

inline WbPenaltyRow penalty_row(std::int64_t dim_id, std::string dt_bonus = "2024-05-10") {
  WbPenaltyRow row;
  row.dim_id = dim_id;
  // Follows the key, so dim_id 5 gives nm_id 105 and rows with different keys differ here too.
  row.nm_id = 100 + dim_id;
  row.dt_bonus = std::move(dt_bonus);
  row.penalty_amount = 10.5;
  row.seller_id = 1;
  row.synced_at = compliance_synced_at;
  return row;
}

inline WbWarehouseMeasurementRow measurement_row(std::int64_t dim_id, std::string dt = "2024-05-10") {
  WbWarehouseMeasurementRow row;
  row.dim_id = dim_id;
  row.nm_id = 100 + dim_id;
  row.dt = std::move(dt);
  row.seller_id = 1;
  row.synced_at = compliance_synced_at;
  return row;
}

inline WbDeductionRow deduction_row(std::int64_t nm_id, std::string dt_bonus = "2024-05-10") {
  WbDeductionRow row;
  row.dt_bonus = std::move(dt_bonus);
  row.nm_id = nm_id;
  // Both shk ids follow nm_id, 1001 and 2001 for nm_id 1, so neither column repeats between rows
  // of different nm_id.
  row.old_shk_id = 1000 + nm_id;
  row.new_shk_id = 2000 + nm_id;
  row.bonus_summ = 300;
  row.seller_id = 1;
  row.synced_at = compliance_synced_at;
  return row;
}

inline WbGoodsLabelingRow labeling_row(std::int64_t nm_id, std::string date = "2024-05-10") {
  WbGoodsLabelingRow row;
  row.amount = 1500;
  row.date = std::move(date);
  row.income_id = 7;
  row.nm_id = nm_id;
  row.shk_id = 3000 + nm_id;
  row.seller_id = 1;
  row.synced_at = compliance_synced_at;
  return row;
}

inline WbAntifraudOrderRow antifraud_row(std::int64_t nm_id, std::string date_from = "2024-05-06",
                                         std::string date_to = "2024-05-12") {
  WbAntifraudOrderRow row;
  row.nm_id = nm_id;
  row.sum = 1500.5;
  row.date_from = std::move(date_from);
  row.date_to = std::move(date_to);
  row.seller_id = 1;
  row.synced_at = compliance_synced_at;
  return row;
}

}  // namespace quillon::compliance::test
