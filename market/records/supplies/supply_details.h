#pragma once
// One supply's details (GET /api/v1/supplies/{ID}), read only, from answer text. Every key may be
// absent: the two codes then read 0, the others none; a null code fails. The array form may stop
// early. The answer has no key for the supply's own identifier: `supplyID` is skipped here.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/fwd.h"
#include "core/json/read_error.h"

namespace quillon::market {

struct WBSupplyDetails {
  std::optional<std::string> phone;
  std::int64_t statusID = 0;
  std::int64_t boxTypeID = 0;
  std::optional<std::string> createDate;
  std::optional<std::string> supplyDate;
  std::optional<std::string> factDate;
  std::optional<std::string> updatedDate;
  std::optional<std::int64_t> warehouseID;
  std::optional<std::string> warehouseName;
  std::optional<std::int64_t> actualWarehouseID;
  std::optional<std::string> actualWarehouseName;
  std::optional<std::int64_t> transitWarehouseID;
  std::optional<std::string> transitWarehouseName;
  std::optional<double> acceptanceCost;
  std::optional<double> paidAcceptanceCoefficient;
  std::optional<std::string> rejectReason;
  std::optional<std::string> supplierAssignName;
  std::optional<std::string> storageCoef;  // a text in the answer, kept as such
  std::optional<std::string> deliveryCoef;  // a text in the answer, kept as such
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> readyForSaleQuantity;
  std::optional<std::int64_t> acceptedQuantity;
  std::optional<std::int64_t> unloadingQuantity;
  std::optional<std::int64_t> depersonalizedQuantity;
  std::optional<bool> isBoxOnPallet;

  bool operator==(const WBSupplyDetails&) const = default;
  static const json::RecordTable& json_table();
};

// An answer body.
std::expected<WBSupplyDetails, json::ReadError> read_wb_supply_details(std::string_view body);

}  // namespace quillon::market
