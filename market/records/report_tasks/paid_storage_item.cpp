/*
 * Ties each key of a paid-storage row to the struct member that holds it, and reads a whole
 * download body into a list of such rows. The row type carries its own key table through
 * json_table(), so the read function needs to name only the list type and the kind of text.
 */
#include "market/records/report_tasks/paid_storage_item.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::market {

const json::RecordTable& WBPaidStorageItem::json_table() {
  using namespace json::fields;
  using P = WBPaidStorageItem;
  // Being a function-local static, the table is built once, on the first call, and later calls
  // return the same object. In the array form a row has no keys, so the order of the entries
  // decides where a value goes: a row of two values would fill `date` and `logWarehouseCoef` and
  // leave the other members none.
  static const json::RecordTable table{"WBPaidStorageItem", may_stop_early, {
      field<&P::date>("date", optional),
      field<&P::logWarehouseCoef>("logWarehouseCoef", optional),
      field<&P::officeId>("officeId", optional),
      field<&P::warehouse>("warehouse", optional),
      field<&P::warehouseCoef>("warehouseCoef", optional),
      field<&P::giId>("giId", optional),
      field<&P::chrtId>("chrtId", optional),
      field<&P::size>("size", optional),
      field<&P::barcode>("barcode", optional),
      field<&P::subject>("subject", optional),
      field<&P::brand>("brand", optional),
      field<&P::vendorCode>("vendorCode", optional),
      field<&P::nmId>("nmId", optional),
      field<&P::volume>("volume", optional),
      field<&P::calcType>("calcType", optional),
      field<&P::warehousePrice>("warehousePrice", optional),
      field<&P::barcodesCount>("barcodesCount", optional),
      field<&P::palletPlaceCode>("palletPlaceCode", optional),
      field<&P::palletCount>("palletCount", optional),
      field<&P::originalDate>("originalDate", optional),
      field<&P::loyaltyDiscount>("loyaltyDiscount", optional),
      field<&P::tariffFixDate>("tariffFixDate", optional),
      field<&P::tariffLowerDate>("tariffLowerDate", optional),
  }};
  return table;
}

std::expected<json::RecordList<WBPaidStorageItem>, json::ReadError> read_wb_paid_storage_items(
    std::string_view body) {
  // A row can drop out of a RecordList while its neighbours stay, so the list's length is not
  // necessarily the number of rows sent.
  return json::read<json::RecordList<WBPaidStorageItem>>(body, json::Use::answer_text);
}

}  // namespace quillon::market
