#pragma once
// The sales report's fields in both forms, in declaration order: each field of the kept row
// (WBDetailReportItem, snake case) beside the field of the finance API's row (WBDetailReportItemV1,
// camel case) that the conversion fills it from. An empty name is a field the other form lacks. A
// field of the report joins the list once, in the place it has in both forms.

#include <string_view>
#include <vector>

namespace quillon::market::testing {

struct ReportField {
  std::string_view snake;
  std::string_view camel;
};

inline constexpr ReportField report_fields[] = {
    {"realizationreport_id", "reportId"},
    {"date_from", "dateFrom"},
    {"date_to", "dateTo"},
    {"create_dt", "createDate"},
    {"currency_name", "currency"},
    {"suppliercontract_code", ""},  // not sent by the finance API
    {"rrd_id", "rrdId"},
    {"gi_id", "giId"},
    {"dlv_prc", "dlvPrc"},
    {"fix_tariff_date_from", "fixTariffDateFrom"},
    {"fix_tariff_date_to", "fixTariffDateTo"},
    {"subject_name", "subjectName"},
    {"nm_id", "nmId"},
    {"brand_name", "brandName"},
    {"sa_name", "vendorCode"},
    {"", "title"},  // the kept row drops the title
    {"ts_name", "techSize"},
    {"barcode", "sku"},
    {"doc_type_name", "docTypeName"},
    {"supplier_oper_name", "sellerOperName"},
    {"quantity", "quantity"},
    {"delivery_amount", "deliveryAmount"},
    {"return_amount", "returnAmount"},
    {"rr_dt", "rrDate"},
    {"order_dt", "orderDt"},
    {"sale_dt", "saleDt"},
    {"retail_price", "retailPrice"},
    {"retail_amount", "retailAmount"},
    {"retail_price_withdisc_rub", "retailPriceWithDisc"},
    {"sale_percent", "salePercent"},
    {"product_discount_for_report", "productDiscountForReport"},
    {"supplier_promo", "sellerPromo"},
    {"ppvz_spp_prc", "spp"},
    {"commission_percent", "commissionPercent"},
    {"ppvz_kvw_prc_base", "kvwBase"},
    {"ppvz_kvw_prc", "kvw"},
    {"sup_rating_prc_up", "supRatingUp"},
    {"is_kgvp_v2", "isKgvpV2"},
    {"ppvz_sales_commission", "ppvzSalesCommission"},
    {"ppvz_for_pay", "forPay"},
    {"ppvz_reward", "ppvzReward"},
    {"ppvz_vw", "vw"},
    {"ppvz_vw_nds", "vwNds"},
    {"delivery_rub", "deliveryService"},
    {"rebill_logistic_cost", "rebillLogisticCost"},
    {"rebill_logistic_org", "rebillLogisticOrg"},
    {"acquiring_fee", "acquiringFee"},
    {"acquiring_percent", "acquiringPercent"},
    {"payment_processing", "paymentProcessing"},
    {"acquiring_bank", "acquiringBank"},
    {"storage_fee", "paidStorage"},
    {"acceptance", "paidAcceptance"},
    {"penalty", "penalty"},
    {"additional_payment", "additionalPayment"},
    {"deduction", "deduction"},
    {"office_name", "officeName"},
    {"gi_box_type_name", "giBoxTypeName"},
    {"ppvz_office_name", "ppvzOfficeName"},
    {"ppvz_office_id", "ppvzOfficeId"},
    {"delivery_method", "deliveryMethod"},
    {"ppvz_supplier_id", ""},  // not sent by the finance API
    {"ppvz_supplier_name", "ppvzSupplierName"},
    {"ppvz_inn", "ppvzSupplierInn"},
    {"shk_id", "shkId"},
    {"declaration_number", "declarationNumber"},
    {"bonus_type_name", "bonusTypeName"},
    {"sticker_id", "stickerId"},
    {"site_country", "country"},
    {"country_name", "countryName"},
    {"oblast_okrug_name", "oblastOkrugName"},
    {"region_name", "regionName"},
    {"srv_dbs", "srvDbs"},
    {"kiz", "kiz"},
    {"srid", "srid"},
    {"report_type", "reportType"},
    {"is_legal_entity", "isB2b"},
    {"trbx_id", "trbxId"},
    {"assembly_id", "orderId"},
    {"installment_cofinancing_amount", "installmentCofinancingAmount"},
    {"wibes_wb_discount_percent", "wibesDiscountPercent"},
    {"cashback_amount", "cashbackAmount"},
    {"cashback_discount", "cashbackDiscount"},
    {"cashback_commission_change", "cashbackCommissionChange"},
    {"order_uid", "orderUid"},
    {"payment_schedule", "paymentSchedule"},
    {"seller_promo_id", "sellerPromoId"},
    {"seller_promo_discount", "sellerPromoDiscount"},
    {"loyalty_id", "loyaltyId"},
    {"loyalty_discount", "loyaltyDiscount"},
    {"uuid_promocode", "uuidPromocode"},
    {"sale_price_promocode_discount_prc", "salePricePromocodeDiscountPrc"},
};

// The names of one form in its declaration order: ReportField::snake or ReportField::camel.
inline std::vector<std::string_view> report_field_names(std::string_view ReportField::*form) {
  std::vector<std::string_view> names;
  for (const ReportField& field : report_fields) {
    if (!(field.*form).empty()) names.push_back(field.*form);
  }
  return names;
}

}  // namespace quillon::market::testing
