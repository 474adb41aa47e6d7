/*
 * Turns camel-case finance rows into snake-case ones by running one compile-time list of field
 * moves over each row. Each list entry is a pointer to an instance of one template that moves a
 * single source member into a single target member, so a renamed pair is a line of data and not a
 * statement in a function. The single-row function walks the list, and the page function calls it
 * for each row in turn. Both take their input by value and empty it as they go, so nothing may
 * read a source row after its conversion. There is no shared mutable state.
 */
#include "market/records/finance/v1_conversion.h"

#include <iterator>
#include <type_traits>
#include <utility>

namespace quillon::market {
namespace {

// Both member pointers are template arguments, so every pair becomes its own function while all of
// them keep one signature. That is what lets members of different types sit in a single array of
// plain function pointers. The source row is a non-const reference because its member is moved
// from; a const row would turn the move into a copy.
template <auto target, auto source>
void move_field(WBDetailReportItemV1& from, WBDetailReportItem& to) {
  // Both operands are non-const lvalues, so the two decltypes are references to the member types
  // and compare equal only when those types match exactly. Without the check, an integer source
  // would convert silently to a real target, and a plain value would slip into an optional one.
  // With it, such a pair stops the build.
  static_assert(std::is_same_v<decltype(to.*target), decltype(from.*source)>, "a field and its source share a kind");
  // For a text this hands over the buffer, and for a number or flag it is a plain copy. A source
  // member should therefore appear in one entry only: a second entry naming it would receive
  // whatever the first move left behind.
  to.*target = std::move(from.*source);
}

using FieldMove = void (*)(WBDetailReportItemV1&, WBDetailReportItem&);

// Target and source of every field that has one, in the snake-case declaration order.
constexpr FieldMove field_moves[] = {
    &move_field<&WBDetailReportItem::realizationreport_id, &WBDetailReportItemV1::reportId>,
    &move_field<&WBDetailReportItem::date_from, &WBDetailReportItemV1::dateFrom>,
    &move_field<&WBDetailReportItem::date_to, &WBDetailReportItemV1::dateTo>,
    &move_field<&WBDetailReportItem::create_dt, &WBDetailReportItemV1::createDate>,
    &move_field<&WBDetailReportItem::currency_name, &WBDetailReportItemV1::currency>,
    &move_field<&WBDetailReportItem::rrd_id, &WBDetailReportItemV1::rrdId>,
    &move_field<&WBDetailReportItem::gi_id, &WBDetailReportItemV1::giId>,
    &move_field<&WBDetailReportItem::dlv_prc, &WBDetailReportItemV1::dlvPrc>,
    &move_field<&WBDetailReportItem::fix_tariff_date_from, &WBDetailReportItemV1::fixTariffDateFrom>,
    &move_field<&WBDetailReportItem::fix_tariff_date_to, &WBDetailReportItemV1::fixTariffDateTo>,
    &move_field<&WBDetailReportItem::subject_name, &WBDetailReportItemV1::subjectName>,
    &move_field<&WBDetailReportItem::nm_id, &WBDetailReportItemV1::nmId>,
    &move_field<&WBDetailReportItem::brand_name, &WBDetailReportItemV1::brandName>,
    &move_field<&WBDetailReportItem::sa_name, &WBDetailReportItemV1::vendorCode>,
    &move_field<&WBDetailReportItem::ts_name, &WBDetailReportItemV1::techSize>,
    &move_field<&WBDetailReportItem::barcode, &WBDetailReportItemV1::sku>,
    &move_field<&WBDetailReportItem::doc_type_name, &WBDetailReportItemV1::docTypeName>,
    &move_field<&WBDetailReportItem::supplier_oper_name, &WBDetailReportItemV1::sellerOperName>,
    &move_field<&WBDetailReportItem::quantity, &WBDetailReportItemV1::quantity>,
    &move_field<&WBDetailReportItem::delivery_amount, &WBDetailReportItemV1::deliveryAmount>,
    &move_field<&WBDetailReportItem::return_amount, &WBDetailReportItemV1::returnAmount>,
    &move_field<&WBDetailReportItem::rr_dt, &WBDetailReportItemV1::rrDate>,
    &move_field<&WBDetailReportItem::order_dt, &WBDetailReportItemV1::orderDt>,
    &move_field<&WBDetailReportItem::sale_dt, &WBDetailReportItemV1::saleDt>,
    &move_field<&WBDetailReportItem::retail_price, &WBDetailReportItemV1::retailPrice>,
    &move_field<&WBDetailReportItem::retail_amount, &WBDetailReportItemV1::retailAmount>,
    &move_field<&WBDetailReportItem::retail_price_withdisc_rub, &WBDetailReportItemV1::retailPriceWithDisc>,
    &move_field<&WBDetailReportItem::sale_percent, &WBDetailReportItemV1::salePercent>,
    &move_field<&WBDetailReportItem::product_discount_for_report, &WBDetailReportItemV1::productDiscountForReport>,
    &move_field<&WBDetailReportItem::supplier_promo, &WBDetailReportItemV1::sellerPromo>,
    &move_field<&WBDetailReportItem::ppvz_spp_prc, &WBDetailReportItemV1::spp>,
    &move_field<&WBDetailReportItem::commission_percent, &WBDetailReportItemV1::commissionPercent>,
    &move_field<&WBDetailReportItem::ppvz_kvw_prc_base, &WBDetailReportItemV1::kvwBase>,
    &move_field<&WBDetailReportItem::ppvz_kvw_prc, &WBDetailReportItemV1::kvw>,
    &move_field<&WBDetailReportItem::sup_rating_prc_up, &WBDetailReportItemV1::supRatingUp>,
    &move_field<&WBDetailReportItem::is_kgvp_v2, &WBDetailReportItemV1::isKgvpV2>,
    &move_field<&WBDetailReportItem::ppvz_sales_commission, &WBDetailReportItemV1::ppvzSalesCommission>,
    &move_field<&WBDetailReportItem::ppvz_for_pay, &WBDetailReportItemV1::forPay>,
    &move_field<&WBDetailReportItem::ppvz_reward, &WBDetailReportItemV1::ppvzReward>,
    &move_field<&WBDetailReportItem::ppvz_vw, &WBDetailReportItemV1::vw>,
    &move_field<&WBDetailReportItem::ppvz_vw_nds, &WBDetailReportItemV1::vwNds>,
    &move_field<&WBDetailReportItem::delivery_rub, &WBDetailReportItemV1::deliveryService>,
    &move_field<&WBDetailReportItem::rebill_logistic_cost, &WBDetailReportItemV1::rebillLogisticCost>,
    &move_field<&WBDetailReportItem::rebill_logistic_org, &WBDetailReportItemV1::rebillLogisticOrg>,
    &move_field<&WBDetailReportItem::acquiring_fee, &WBDetailReportItemV1::acquiringFee>,
    &move_field<&WBDetailReportItem::acquiring_percent, &WBDetailReportItemV1::acquiringPercent>,
    &move_field<&WBDetailReportItem::payment_processing, &WBDetailReportItemV1::paymentProcessing>,
    &move_field<&WBDetailReportItem::acquiring_bank, &WBDetailReportItemV1::acquiringBank>,
    &move_field<&WBDetailReportItem::storage_fee, &WBDetailReportItemV1::paidStorage>,
    &move_field<&WBDetailReportItem::acceptance, &WBDetailReportItemV1::paidAcceptance>,
    &move_field<&WBDetailReportItem::penalty, &WBDetailReportItemV1::penalty>,
    &move_field<&WBDetailReportItem::additional_payment, &WBDetailReportItemV1::additionalPayment>,
    &move_field<&WBDetailReportItem::deduction, &WBDetailReportItemV1::deduction>,
    &move_field<&WBDetailReportItem::office_name, &WBDetailReportItemV1::officeName>,
    &move_field<&WBDetailReportItem::gi_box_type_name, &WBDetailReportItemV1::giBoxTypeName>,
    &move_field<&WBDetailReportItem::ppvz_office_name, &WBDetailReportItemV1::ppvzOfficeName>,
    &move_field<&WBDetailReportItem::ppvz_office_id, &WBDetailReportItemV1::ppvzOfficeId>,
    &move_field<&WBDetailReportItem::delivery_method, &WBDetailReportItemV1::deliveryMethod>,
    &move_field<&WBDetailReportItem::ppvz_supplier_name, &WBDetailReportItemV1::ppvzSupplierName>,
    &move_field<&WBDetailReportItem::ppvz_inn, &WBDetailReportItemV1::ppvzSupplierInn>,
    &move_field<&WBDetailReportItem::shk_id, &WBDetailReportItemV1::shkId>,
    &move_field<&WBDetailReportItem::declaration_number, &WBDetailReportItemV1::declarationNumber>,
    &move_field<&WBDetailReportItem::bonus_type_name, &WBDetailReportItemV1::bonusTypeName>,
    &move_field<&WBDetailReportItem::sticker_id, &WBDetailReportItemV1::stickerId>,
    &move_field<&WBDetailReportItem::site_country, &WBDetailReportItemV1::country>,
    &move_field<&WBDetailReportItem::country_name, &WBDetailReportItemV1::countryName>,
    &move_field<&WBDetailReportItem::oblast_okrug_name, &WBDetailReportItemV1::oblastOkrugName>,
    &move_field<&WBDetailReportItem::region_name, &WBDetailReportItemV1::regionName>,
    &move_field<&WBDetailReportItem::srv_dbs, &WBDetailReportItemV1::srvDbs>,
    &move_field<&WBDetailReportItem::kiz, &WBDetailReportItemV1::kiz>,
    &move_field<&WBDetailReportItem::srid, &WBDetailReportItemV1::srid>,
    &move_field<&WBDetailReportItem::report_type, &WBDetailReportItemV1::reportType>,
    &move_field<&WBDetailReportItem::is_legal_entity, &WBDetailReportItemV1::isB2b>,
    &move_field<&WBDetailReportItem::trbx_id, &WBDetailReportItemV1::trbxId>,
    &move_field<&WBDetailReportItem::assembly_id, &WBDetailReportItemV1::orderId>,
    &move_field<&WBDetailReportItem::installment_cofinancing_amount, &WBDetailReportItemV1::installmentCofinancingAmount>,
    &move_field<&WBDetailReportItem::wibes_wb_discount_percent, &WBDetailReportItemV1::wibesDiscountPercent>,
    &move_field<&WBDetailReportItem::cashback_amount, &WBDetailReportItemV1::cashbackAmount>,
    &move_field<&WBDetailReportItem::cashback_discount, &WBDetailReportItemV1::cashbackDiscount>,
    &move_field<&WBDetailReportItem::cashback_commission_change, &WBDetailReportItemV1::cashbackCommissionChange>,
    &move_field<&WBDetailReportItem::order_uid, &WBDetailReportItemV1::orderUid>,
    &move_field<&WBDetailReportItem::payment_schedule, &WBDetailReportItemV1::paymentSchedule>,
    &move_field<&WBDetailReportItem::seller_promo_id, &WBDetailReportItemV1::sellerPromoId>,
    &move_field<&WBDetailReportItem::seller_promo_discount, &WBDetailReportItemV1::sellerPromoDiscount>,
    &move_field<&WBDetailReportItem::loyalty_id, &WBDetailReportItemV1::loyaltyId>,
    &move_field<&WBDetailReportItem::loyalty_discount, &WBDetailReportItemV1::loyaltyDiscount>,
    &move_field<&WBDetailReportItem::uuid_promocode, &WBDetailReportItemV1::uuidPromocode>,
    &move_field<&WBDetailReportItem::sale_price_promocode_discount_prc, &WBDetailReportItemV1::salePricePromocodeDiscountPrc>,
};
// The count guards against a line lost or added by accident, so a new pair needs this number
// raised with it. It says nothing about the pairing itself: swapping the sources of two entries
// whose members share a type, as site_country and country_name might, passes both this check and
// the one in move_field.
static_assert(std::size(field_moves) == 88);

}  // namespace

// The row is a parameter by value, so the moves empty this function's own object. A caller that
// still needs its row passes a copy, and one that is done with it passes std::move(row) and saves
// copying the texts.
WBDetailReportItem v1_to_detail_report_item(WBDetailReportItemV1 row) {
  // A target field without an entry in the list keeps the value it is given here, which is how the
  // fields lacking a camel-case source stay absent.
  WBDetailReportItem item;
  // The entries touch separate members, so their order has no effect on the result; it only
  // mirrors the declaration to make comparison easy.
  for (const FieldMove move : field_moves) move(row, item);
  return item;
}

// The page is owned by this function, so both vectors exist side by side until it returns. The
// long texts are not held twice during that time, because each row's buffers pass to its new item.
std::vector<WBDetailReportItem> v1_page_to_detail_report_items(std::vector<WBDetailReportItemV1> page) {
  std::vector<WBDetailReportItem> items;
  // Room for the whole page up front means push_back never has to grow the vector and relocate
  // finished items. A page of 3 rows reserves 3 places and fills them in order; an empty page
  // skips the loop and gives an empty vector.
  items.reserve(page.size());
  // The loop variable is a non-const reference on purpose. With const auto&, std::move would still
  // compile but would select the copy constructor, and every text would be duplicated.
  for (auto& row : page) items.push_back(v1_to_detail_report_item(std::move(row)));
  return items;
}

}  // namespace quillon::market
