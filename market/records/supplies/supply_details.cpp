/*
 * Reads the details of a single supply from an answer body through one key table. There is no
 * writer and no stored form, so the table has to match only what the marketplace sends. The caller
 * must remember which supply it asked for, since the result does not carry the identifier.
 */
#include "market/records/supplies/supply_details.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

const json::RecordTable& WBSupplyDetails::json_table() {
  using namespace json::fields;
  using D = WBSupplyDetails;
  // Entry order matters for the array form, where values have no keys to go by. It differs from
  // the supplies list: `statusID` is second here but eighth there, so the two tables can't be
  // swapped or merged.
  static const json::RecordTable table{"WBSupplyDetails", may_stop_early, {
      field<&D::phone>("phone", optional),
      field<&D::statusID>("statusID", defaulted),
      field<&D::boxTypeID>("boxTypeID", defaulted),
      field<&D::createDate>("createDate", optional),
      field<&D::supplyDate>("supplyDate", optional),
      field<&D::factDate>("factDate", optional),
      field<&D::updatedDate>("updatedDate", optional),
      field<&D::warehouseID>("warehouseID", optional),
      field<&D::warehouseName>("warehouseName", optional),
      field<&D::actualWarehouseID>("actualWarehouseID", optional),
      field<&D::actualWarehouseName>("actualWarehouseName", optional),
      field<&D::transitWarehouseID>("transitWarehouseID", optional),
      field<&D::transitWarehouseName>("transitWarehouseName", optional),
      field<&D::acceptanceCost>("acceptanceCost", optional),
      field<&D::paidAcceptanceCoefficient>("paidAcceptanceCoefficient", optional),
      field<&D::rejectReason>("rejectReason", optional),
      field<&D::supplierAssignName>("supplierAssignName", optional),
      field<&D::storageCoef>("storageCoef", optional),
      field<&D::deliveryCoef>("deliveryCoef", optional),
      field<&D::quantity>("quantity", optional),
      field<&D::readyForSaleQuantity>("readyForSaleQuantity", optional),
      field<&D::acceptedQuantity>("acceptedQuantity", optional),
      field<&D::unloadingQuantity>("unloadingQuantity", optional),
      field<&D::depersonalizedQuantity>("depersonalizedQuantity", optional),
      field<&D::isBoxOnPallet>("isBoxOnPallet", optional),
  }};
  return table;
}

// Quantities and costs come back as optionals, so a caller can tell a sent 0 from a value that was
// absent; for the two codes it can't.
std::expected<WBSupplyDetails, json::ReadError> read_wb_supply_details(std::string_view body) {
  return json::read<WBSupplyDetails>(body, json::Use::answer_text);
}

}  // namespace quillon::market
