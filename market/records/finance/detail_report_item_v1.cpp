/*
 * Turns sales-report pages with camel-case keys into rows; it reads only and has no writer. A page
 * goes through read_wb_detail_report_item_v1_list, which yields the rows as a list, while the two
 * single-row readers and the key lookup use the same table directly. Reals pass through the
 * lenient codec, so a number sent in quotes still reads, and integers, texts and flags keep the
 * default reading of their type.
 */
#include "market/records/finance/detail_report_item_v1.h"

#include "core/json/json.h"
#include "core/json/reader.h"
#include "core/json/record.h"
#include "market/records/finance/lenient_number.h"

namespace quillon::market {

// The entries do not line up with those of WBDetailReportItem. This table has a title but no
// supplier contract code and no supplier id, which makes 90 - 2 + 1 = 89 entries. rrdId is
// therefore at index 5 here while rrd_id is at index 6 there, so rows must be carried over member
// by member and never by position.
const json::RecordTable& WBDetailReportItemV1::json_table() {
  using namespace json::fields;
  using Row = WBDetailReportItemV1;
  // Every member that is a double names lenient_number_codec, and a new real needs it too. With it
  // a quoted "12.5" reads as 12.5, and a string that holds no number gives none without failing
  // the row. Integers such as quantity and salePercent do not have this leniency. As in the other
  // table, the order of entries decides which member a value of the array shape reaches.
  static const json::RecordTable table{"WBDetailReportItemV1", may_stop_early, {
      field<&Row::reportId>("reportId", optional),
      field<&Row::dateFrom>("dateFrom", optional),
      field<&Row::dateTo>("dateTo", optional),
      field<&Row::createDate>("createDate", optional),
      field<&Row::currency>("currency", optional),
      field<&Row::rrdId>("rrdId", optional),
      field<&Row::giId>("giId", optional),
      field<&Row::dlvPrc>("dlvPrc", lenient_number_codec, optional),
      field<&Row::fixTariffDateFrom>("fixTariffDateFrom", optional),
      field<&Row::fixTariffDateTo>("fixTariffDateTo", optional),
      field<&Row::subjectName>("subjectName", optional),
      field<&Row::nmId>("nmId", optional),
      field<&Row::brandName>("brandName", optional),
      field<&Row::vendorCode>("vendorCode", optional),
      field<&Row::title>("title", optional),
      field<&Row::techSize>("techSize", optional),
      field<&Row::sku>("sku", optional),
      field<&Row::docTypeName>("docTypeName", optional),
      field<&Row::sellerOperName>("sellerOperName", optional),
      field<&Row::quantity>("quantity", optional),
      field<&Row::deliveryAmount>("deliveryAmount", optional),
      field<&Row::returnAmount>("returnAmount", optional),
      field<&Row::rrDate>("rrDate", optional),
      field<&Row::orderDt>("orderDt", optional),
      field<&Row::saleDt>("saleDt", optional),
      field<&Row::retailPrice>("retailPrice", lenient_number_codec, optional),
      field<&Row::retailAmount>("retailAmount", lenient_number_codec, optional),
      field<&Row::retailPriceWithDisc>("retailPriceWithDisc", lenient_number_codec, optional),
      field<&Row::salePercent>("salePercent", optional),
      field<&Row::productDiscountForReport>("productDiscountForReport", lenient_number_codec, optional),
      field<&Row::sellerPromo>("sellerPromo", lenient_number_codec, optional),
      field<&Row::spp>("spp", lenient_number_codec, optional),
      field<&Row::commissionPercent>("commissionPercent", lenient_number_codec, optional),
      field<&Row::kvwBase>("kvwBase", lenient_number_codec, optional),
      field<&Row::kvw>("kvw", lenient_number_codec, optional),
      field<&Row::supRatingUp>("supRatingUp", lenient_number_codec, optional),
      field<&Row::isKgvpV2>("isKgvpV2", lenient_number_codec, optional),
      field<&Row::ppvzSalesCommission>("ppvzSalesCommission", lenient_number_codec, optional),
      field<&Row::forPay>("forPay", lenient_number_codec, optional),
      field<&Row::ppvzReward>("ppvzReward", lenient_number_codec, optional),
      field<&Row::vw>("vw", lenient_number_codec, optional),
      field<&Row::vwNds>("vwNds", lenient_number_codec, optional),
      field<&Row::deliveryService>("deliveryService", lenient_number_codec, optional),
      field<&Row::rebillLogisticCost>("rebillLogisticCost", lenient_number_codec, optional),
      field<&Row::rebillLogisticOrg>("rebillLogisticOrg", optional),
      field<&Row::acquiringFee>("acquiringFee", lenient_number_codec, optional),
      field<&Row::acquiringPercent>("acquiringPercent", lenient_number_codec, optional),
      field<&Row::paymentProcessing>("paymentProcessing", optional),
      field<&Row::acquiringBank>("acquiringBank", optional),
      field<&Row::paidStorage>("paidStorage", lenient_number_codec, optional),
      field<&Row::paidAcceptance>("paidAcceptance", lenient_number_codec, optional),
      field<&Row::penalty>("penalty", lenient_number_codec, optional),
      field<&Row::additionalPayment>("additionalPayment", lenient_number_codec, optional),
      field<&Row::deduction>("deduction", lenient_number_codec, optional),
      field<&Row::officeName>("officeName", optional),
      field<&Row::giBoxTypeName>("giBoxTypeName", optional),
      field<&Row::ppvzOfficeName>("ppvzOfficeName", optional),
      field<&Row::ppvzOfficeId>("ppvzOfficeId", optional),
      field<&Row::deliveryMethod>("deliveryMethod", optional),
      field<&Row::ppvzSupplierName>("ppvzSupplierName", optional),
      field<&Row::ppvzSupplierInn>("ppvzSupplierInn", optional),
      field<&Row::shkId>("shkId", optional),
      field<&Row::declarationNumber>("declarationNumber", optional),
      field<&Row::bonusTypeName>("bonusTypeName", optional),
      field<&Row::stickerId>("stickerId", optional),
      field<&Row::country>("country", optional),
      field<&Row::countryName>("countryName", optional),
      field<&Row::oblastOkrugName>("oblastOkrugName", optional),
      field<&Row::regionName>("regionName", optional),
      field<&Row::srvDbs>("srvDbs", optional),
      field<&Row::kiz>("kiz", optional),
      field<&Row::srid>("srid", optional),
      field<&Row::reportType>("reportType", optional),
      field<&Row::isB2b>("isB2b", optional),
      field<&Row::trbxId>("trbxId", optional),
      field<&Row::orderId>("orderId", optional),
      field<&Row::installmentCofinancingAmount>("installmentCofinancingAmount", lenient_number_codec, optional),
      field<&Row::wibesDiscountPercent>("wibesDiscountPercent", lenient_number_codec, optional),
      field<&Row::cashbackAmount>("cashbackAmount", lenient_number_codec, optional),
      field<&Row::cashbackDiscount>("cashbackDiscount", lenient_number_codec, optional),
      field<&Row::cashbackCommissionChange>("cashbackCommissionChange", lenient_number_codec, optional),
      field<&Row::orderUid>("orderUid", optional),
      field<&Row::paymentSchedule>("paymentSchedule", lenient_number_codec, optional),
      field<&Row::sellerPromoId>("sellerPromoId", optional),
      field<&Row::sellerPromoDiscount>("sellerPromoDiscount", lenient_number_codec, optional),
      field<&Row::loyaltyId>("loyaltyId", optional),
      field<&Row::loyaltyDiscount>("loyaltyDiscount", lenient_number_codec, optional),
      field<&Row::uuidPromocode>("uuidPromocode", optional),
      field<&Row::salePricePromocodeDiscountPrc>("salePricePromocodeDiscountPrc", lenient_number_codec, optional),
  }};
  return table;
}

// Reads into a RecordList so that one bad row costs that row and not the page: of three rows with
// a bad one in the middle, two are kept. Success therefore does not mean that the page was
// complete, and a caller who needs every row must also look at what the list noted.
std::expected<json::RecordList<WBDetailReportItemV1>, json::ReadError> read_wb_detail_report_item_v1_list(
    std::string_view body) {
  // The body comes from the API and not from the raw store, hence answer_text here and stored_data
  // in read_wb_detail_report_items.
  return json::read<json::RecordList<WBDetailReportItemV1>>(body, json::Use::answer_text);
}

// Accepts both shapes, and an array may stop early: [7] sets reportId to 7 and leaves the other 88
// members of a fresh row none. As the reader keeps the error, a false result should be followed up
// there.
bool deserialize_wb_detail_report_item_v1(json::Reader& reader, WBDetailReportItemV1& row) {
  return WBDetailReportItemV1::json_table().read(reader, &row);
}

// Takes the object shape only, so the array [7] fails here instead of filling reportId.
bool read_wb_detail_report_item_v1(json::Reader& reader, WBDetailReportItemV1& row) {
  return WBDetailReportItemV1::json_table().read_object_form(reader, &row);
}

// Passes on the table's index as it is, counted from 0: reportId gives 0, rrdId gives 5 and the
// last key gives 88. A match on the first key is a present 0, so test whether the optional holds a
// value, not whether the number is zero. match_wb_detail_report_item_field counts from 1 instead.
std::optional<std::size_t> match_wb_detail_report_item_v1_field(std::string_view key) {
  return WBDetailReportItemV1::json_table().index_of(key);
}

}  // namespace quillon::market
