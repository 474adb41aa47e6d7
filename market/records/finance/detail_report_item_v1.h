#pragma once
// One row of the finance API's detailed sales report (POST /api/finance/v1/sales-reports/detailed)
// with its camel-case keys. Every field may be absent; the reals are read leniently (a number or a
// string holding one). Pages are read whole and converted at once into WBDetailReportItem
// (v1_conversion.h), so this row is never written or stored.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/record_list.h"

namespace quillon::json {
class Reader;
}  // namespace quillon::json

namespace quillon::market {

struct WBDetailReportItemV1 {
  std::optional<std::int64_t> reportId;
  std::optional<std::string> dateFrom;
  std::optional<std::string> dateTo;
  std::optional<std::string> createDate;
  std::optional<std::string> currency;
  std::optional<std::int64_t> rrdId;
  std::optional<std::int64_t> giId;
  std::optional<double> dlvPrc;
  std::optional<std::string> fixTariffDateFrom;
  std::optional<std::string> fixTariffDateTo;
  std::optional<std::string> subjectName;
  std::optional<std::int64_t> nmId;
  std::optional<std::string> brandName;
  std::optional<std::string> vendorCode;
  std::optional<std::string> title;
  std::optional<std::string> techSize;
  std::optional<std::string> sku;
  std::optional<std::string> docTypeName;
  std::optional<std::string> sellerOperName;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> deliveryAmount;
  std::optional<std::int64_t> returnAmount;
  std::optional<std::string> rrDate;
  std::optional<std::string> orderDt;
  std::optional<std::string> saleDt;
  std::optional<double> retailPrice;
  std::optional<double> retailAmount;
  std::optional<double> retailPriceWithDisc;
  std::optional<std::int64_t> salePercent;
  std::optional<double> productDiscountForReport;
  std::optional<double> sellerPromo;
  std::optional<double> spp;
  std::optional<double> commissionPercent;
  std::optional<double> kvwBase;
  std::optional<double> kvw;
  std::optional<double> supRatingUp;
  std::optional<double> isKgvpV2;
  std::optional<double> ppvzSalesCommission;
  std::optional<double> forPay;
  std::optional<double> ppvzReward;
  std::optional<double> vw;
  std::optional<double> vwNds;
  std::optional<double> deliveryService;
  std::optional<double> rebillLogisticCost;
  std::optional<std::string> rebillLogisticOrg;
  std::optional<double> acquiringFee;
  std::optional<double> acquiringPercent;
  std::optional<std::string> paymentProcessing;
  std::optional<std::string> acquiringBank;
  std::optional<double> paidStorage;
  std::optional<double> paidAcceptance;
  std::optional<double> penalty;
  std::optional<double> additionalPayment;
  std::optional<double> deduction;
  std::optional<std::string> officeName;
  std::optional<std::string> giBoxTypeName;
  std::optional<std::string> ppvzOfficeName;
  std::optional<std::int64_t> ppvzOfficeId;
  std::optional<std::string> deliveryMethod;
  std::optional<std::string> ppvzSupplierName;
  std::optional<std::string> ppvzSupplierInn;
  std::optional<std::int64_t> shkId;
  std::optional<std::string> declarationNumber;
  std::optional<std::string> bonusTypeName;
  std::optional<std::string> stickerId;
  std::optional<std::string> country;
  std::optional<std::string> countryName;
  std::optional<std::string> oblastOkrugName;
  std::optional<std::string> regionName;
  std::optional<bool> srvDbs;
  std::optional<std::string> kiz;
  std::optional<std::string> srid;
  std::optional<std::int64_t> reportType;
  std::optional<bool> isB2b;
  std::optional<std::string> trbxId;
  std::optional<std::int64_t> orderId;
  std::optional<double> installmentCofinancingAmount;
  std::optional<double> wibesDiscountPercent;
  std::optional<double> cashbackAmount;
  std::optional<double> cashbackDiscount;
  std::optional<double> cashbackCommissionChange;
  std::optional<std::string> orderUid;
  std::optional<double> paymentSchedule;
  std::optional<std::int64_t> sellerPromoId;
  std::optional<double> sellerPromoDiscount;
  std::optional<std::int64_t> loyaltyId;
  std::optional<double> loyaltyDiscount;
  std::optional<std::string> uuidPromocode;
  std::optional<double> salePricePromocodeDiscountPrc;

  static constexpr std::string_view list_key = "rrdId";
  static const json::RecordTable& json_table();
};

// A whole page body: one array of rows, object or array shaped. A row that does not read is left
// out and noted; any other fault fails the whole page.
std::expected<json::RecordList<WBDetailReportItemV1>, json::ReadError> read_wb_detail_report_item_v1_list(
    std::string_view body);

// One row in either shape at the reader's position. False on failure, which the reader keeps.
bool deserialize_wb_detail_report_item_v1(json::Reader& reader, WBDetailReportItemV1& row);
// One row in the object shape only.
bool read_wb_detail_report_item_v1(json::Reader& reader, WBDetailReportItemV1& row);
// The position (0 to 88) of the field whose key is exactly `key`, or none.
std::optional<std::size_t> match_wb_detail_report_item_v1_field(std::string_view key);

}  // namespace quillon::market
