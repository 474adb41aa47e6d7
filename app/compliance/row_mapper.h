#pragma once
// From a marketplace compliance record to the row its table's upsert writes. The compliance sync
// and the materialisation both build rows here, so a fresh sync and a rebuild from the stored copies
// give identical rows. Every field is copied unchanged (nothing trimmed, parsed or checked); the
// photo list becomes the compact JSON array text of `photo_urls_json` ("[]" when empty); the last
// three columns take the arguments. Pure, and none can fail.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/compliance/store/rows.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"

namespace quillon::compliance {

WbPenaltyRow map_penalty_row(const market::WBMeasurementPenalty& penalty, std::string_view synced_at,
                             std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

WbWarehouseMeasurementRow map_warehouse_measurement_row(const market::WBWarehouseMeasurement& measurement,
                                                        std::string_view synced_at,
                                                        std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

WbDeductionRow map_deduction_row(const market::WBDeduction& deduction, std::string_view synced_at,
                                 std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

WbGoodsLabelingRow map_goods_labeling_row(const market::WBGoodsLabelingItem& item, std::string_view synced_at,
                                          std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

WbAntifraudOrderRow map_antifraud_row(const market::WBAntifraudOrder& order, std::string_view synced_at,
                                      std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

}  // namespace quillon::compliance
