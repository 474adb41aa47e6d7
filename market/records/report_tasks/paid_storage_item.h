#pragma once
// One row of the paid-storage report download (GET /api/v1/paid_storage/tasks/{taskId}/download).
// Only read, from answer text. Every key may be absent or null, and the array form may stop early.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::market {

struct WBPaidStorageItem {
  std::optional<std::string> date;  // taken whole as the day of the product's cost row
  std::optional<double> logWarehouseCoef;
  std::optional<std::int64_t> officeId;
  std::optional<std::string> warehouse;
  std::optional<double> warehouseCoef;
  std::optional<std::int64_t> giId;
  std::optional<std::int64_t> chrtId;
  std::optional<std::string> size;
  std::optional<std::string> barcode;
  std::optional<std::string> subject;
  std::optional<std::string> brand;
  std::optional<std::string> vendorCode;
  std::optional<std::int64_t> nmId;  // spelled with a small d here
  std::optional<double> volume;
  std::optional<std::string> calcType;
  std::optional<double> warehousePrice;
  std::optional<std::int64_t> barcodesCount;
  std::optional<std::int64_t> palletPlaceCode;
  std::optional<double> palletCount;  // published as a number: 1.5 pallets
  std::optional<std::string> originalDate;
  std::optional<double> loyaltyDiscount;
  std::optional<std::string> tariffFixDate;
  std::optional<std::string> tariffLowerDate;

  bool operator==(const WBPaidStorageItem&) const = default;
  static constexpr std::string_view list_key = "nmId";
  static const json::RecordTable& json_table();
};

// A download answer body; a row that does not read is left out and noted.
std::expected<json::RecordList<WBPaidStorageItem>, json::ReadError> read_wb_paid_storage_items(
    std::string_view body);

}  // namespace quillon::market
