#pragma once
// The five store steps of a compliance run: each keeps the downloaded records as one raw copy
// (compact JSON array, parameters the step's period or "{}"), builds the table rows with the raw
// reference, the seller and `synced_at`, writes them through the table's upsert and offers one
// notification per charge (anti-fraud: per week) to the notification store. They never fail: every
// failure becomes a warning of the run's result and the step goes on. The Database lock is held
// only around the raw put; the upsert and each notification take it themselves.
//
// The raw reference is the content key of the copy even when the put failed; it is absent only
// when the body could not be written. Notifications are built from all rows, whether or not the
// upsert stored them. A record without its key or day keeps its place in the raw copy but gives no
// row, and is counted in the result's `left_out` (row_mapper.h).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/compliance/sync_result.h"
#include "app/db/database.h"
#include "market/records/compliance/antifraud.h"
#include "market/records/compliance/deduction.h"
#include "market/records/compliance/goods_labeling.h"
#include "market/records/compliance/measurement_penalty.h"
#include "market/records/compliance/warehouse_measurement.h"

namespace quillon::compliance {

void store_penalties(db::Database& database, const std::filesystem::path& root,
                     const std::vector<market::WBMeasurementPenalty>& records, std::string_view from,
                     std::string_view to, std::int64_t seller_id, std::string_view synced_at,
                     ComplianceSyncResult& result);
void store_warehouse_measurements(db::Database& database, const std::filesystem::path& root,
                                  const std::vector<market::WBWarehouseMeasurement>& records, std::string_view from,
                                  std::string_view to, std::int64_t seller_id, std::string_view synced_at,
                                  ComplianceSyncResult& result);
void store_deductions(db::Database& database, const std::filesystem::path& root,
                      const std::vector<market::WBDeduction>& records, std::string_view from, std::string_view to,
                      std::int64_t seller_id, std::string_view synced_at, ComplianceSyncResult& result);
void store_goods_labeling(db::Database& database, const std::filesystem::path& root,
                          const std::vector<market::WBGoodsLabelingItem>& records, std::string_view from,
                          std::string_view to, std::int64_t seller_id, std::string_view synced_at,
                          ComplianceSyncResult& result);
void store_antifraud_orders(db::Database& database, const std::filesystem::path& root,
                            const std::vector<market::WBAntifraudOrder>& records, std::int64_t seller_id,
                            std::string_view synced_at, ComplianceSyncResult& result);

// For tests: while one lives, every raw body "cannot be written" with `error`.
class ScopedRawBodyFailure {
 public:
  explicit ScopedRawBodyFailure(std::string error);
  ~ScopedRawBodyFailure();
  ScopedRawBodyFailure(const ScopedRawBodyFailure&) = delete;
  ScopedRawBodyFailure& operator=(const ScopedRawBodyFailure&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace quillon::compliance
