#pragma once
// From a marketplace compliance record to the row its table's upsert writes. The compliance sync
// and the materialisation both build rows here, so a fresh sync and a rebuild from the stored copies
// give identical rows. Every field is copied unchanged (nothing trimmed or checked) but the
// date-times, which are stored in their one spelling (time::stored_rfc3339_spelling); the photo
// list becomes the compact JSON array text of `photo_urls_json` ("[]" when empty); the last three
// columns take the arguments. Pure, and none can fail.
//
// A record without the key its row is stored under, or without the date that places it on a day,
// gives no row: the answer names which records those are (texts.h, "удержаний без nmId"), for the
// run to count them.

#include <cstdint>
#include <expected>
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

// A row, or what the record lacks to be one.
template <class Row>
using Keyed = std::expected<Row, std::string_view>;

Keyed<WbPenaltyRow> map_penalty_row(const market::WBMeasurementPenalty& penalty, std::string_view synced_at,
                             std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

Keyed<WbWarehouseMeasurementRow> map_warehouse_measurement_row(const market::WBWarehouseMeasurement& measurement,
                                                        std::string_view synced_at,
                                                        std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

Keyed<WbDeductionRow> map_deduction_row(const market::WBDeduction& deduction, std::string_view synced_at,
                                 std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

Keyed<WbGoodsLabelingRow> map_goods_labeling_row(const market::WBGoodsLabelingItem& item, std::string_view synced_at,
                                          std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

Keyed<WbAntifraudOrderRow> map_antifraud_row(const market::WBAntifraudOrder& order, std::string_view synced_at,
                                      std::optional<std::string> raw_ref_sha, std::int64_t seller_id);

}  // namespace quillon::compliance
