#pragma once
// The compliance answers of the analytics host, without console output.
//
// The goods-labelling fines of a period and the anti-fraud details are one request each. They have
// no empty-answer case: an empty body is Parse.
//
// Measurement penalties and warehouse measurements are one method of the marketplace, GET
// /api/v1/analytics/warehouse-measurements, told apart by `tab` ("penalty", "measurement"), so they
// draw from one limit; deductions are GET /api/analytics/v1/deductions.
//
// Measurement penalties, warehouse measurements and deductions are paged: 1000 records a page
// (`limit`, `offset`), 70 seconds between pages through the core clock, until a page holds fewer
// than 1000 records, read or left out for not reading (the answer's `total` is not consulted). Every
// record of every page comes back in page order, with those left out noted, or the text of the
// first failure alone. The 32-bit offset never wraps: a next
// offset beyond its range fails with "Слишком много страниц ответа (смещение <offset reached>)".

#include <expected>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/record_list.h"
#include "market/errors/marketplace_error.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"
#include "market/wb/wildberries_adapter.h"

namespace quillon::market {

// GET /api/v1/analytics/goods-labeling?dateFrom=..&dateTo=.. (percent-encoded).
std::expected<WBGoodsLabelingResponse, MarketplaceError> fetch_goods_labeling(const WildberriesAdapter& adapter,
                                                                             std::string_view token,
                                                                             std::string_view date_from,
                                                                             std::string_view date_to);

// GET /api/v1/analytics/antifraud-details, with "?date=.." only when a day is given.
std::expected<WBAntifraudResponse, MarketplaceError> fetch_antifraud_details(const WildberriesAdapter& adapter,
                                                                            std::string_view token,
                                                                            std::optional<std::string_view> day);

template <class Record>
using PagedRecords = std::expected<json::RecordList<Record>, std::string>;

// The dates go out unchanged (percent-encoded). `first_offset` is 0 but for tests of the offset's end.
PagedRecords<WBMeasurementPenalty> fetch_measurement_penalties(const WildberriesAdapter& adapter,
                                                               std::string_view token, std::string_view date_from,
                                                               std::string_view date_to,
                                                               std::int32_t first_offset = 0);
PagedRecords<WBWarehouseMeasurement> fetch_warehouse_measurements(const WildberriesAdapter& adapter,
                                                                  std::string_view token,
                                                                  std::string_view date_from,
                                                                  std::string_view date_to,
                                                                  std::int32_t first_offset = 0);
PagedRecords<WBDeduction> fetch_deductions(const WildberriesAdapter& adapter, std::string_view token,
                                           std::string_view date_from, std::string_view date_to,
                                           std::int32_t first_offset = 0);

}  // namespace quillon::market
