#include "market/records/finance/v1_conversion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "tests/market/records/distinct_values.h"
#include "tests/market/records/fixture_file.h"

namespace quillon::market {
namespace {

using namespace testing;

// Each snake-case field and the camel-case field it is taken from.
constexpr std::pair<std::string_view, std::string_view> renamings[] = {
    {"realizationreport_id", "reportId"},
    {"date_from", "dateFrom"},
    {"date_to", "dateTo"},
    {"create_dt", "createDate"},
    {"currency_name", "currency"},
    {"rrd_id", "rrdId"},
    {"gi_id", "giId"},
    {"dlv_prc", "dlvPrc"},
    {"fix_tariff_date_from", "fixTariffDateFrom"},
    {"fix_tariff_date_to", "fixTariffDateTo"},
    {"subject_name", "subjectName"},
    {"nm_id", "nmId"},
    {"brand_name", "brandName"},
    {"sa_name", "vendorCode"},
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

WBDetailReportItemV1 read_row(std::string_view text) {
  auto rows = read_wb_detail_report_item_v1_list("[" + std::string(text) + "]");
  EXPECT_TRUE(rows.has_value()) << rows.error().text();
  return rows && rows->size() == 1 ? std::move(rows->front()) : WBDetailReportItemV1{};
}

json::Value::Object written_fields(const WBDetailReportItem& item) {
  auto value = json::read<json::Value>(json::write(item).value(), json::Use::stored_data).value();
  return object_of(value);
}

TEST(V1Conversion, EveryFieldLandsUnderItsSnakeCaseName) {
  const auto camel = distinct_row(WBDetailReportItemV1::json_table());
  const auto snake = written_fields(v1_to_detail_report_item(read_row(camel.positional)));
  ASSERT_EQ(std::size(renamings), 88u);
  for (const auto& [target, source] : renamings) {
    EXPECT_EQ(snake.at(std::string(target)), camel.by_key.at(std::string(source))) << target << " from " << source;
  }
  EXPECT_TRUE(snake.at("suppliercontract_code").is_null());
  EXPECT_TRUE(snake.at("ppvz_supplier_id").is_null());
  const auto& title = camel.by_key.at("title");
  for (const auto& [key, value] : snake) EXPECT_NE(value, title) << key;
}

TEST(V1Conversion, ValuesPassUnchanged) {
  const auto item = v1_to_detail_report_item(
      read_row(R"({"forPay":"376.99","saleDt":"2022-10-20T00:00:00Z","vendorCode":"MAB123","sku":"123",)"
               R"("title":"Мини-печь","isB2b":true,"orderId":2816993144,"country":"Россия"})"));
  EXPECT_EQ(item.ppvz_for_pay, 376.99);
  EXPECT_EQ(item.sale_dt, "2022-10-20T00:00:00Z");
  EXPECT_EQ(item.sa_name, "MAB123");
  EXPECT_EQ(item.barcode, "123");
  EXPECT_EQ(item.is_legal_entity, true);
  EXPECT_EQ(item.assembly_id, 2816993144);
  EXPECT_EQ(item.site_country, "Россия");
  EXPECT_EQ(json::write(item).value().find("Мини-печь"), std::string::npos);
  EXPECT_EQ(v1_to_detail_report_item(WBDetailReportItemV1{}), WBDetailReportItem{});
}

TEST(V1Conversion, APageKeepsItsRowsInOrder) {
  EXPECT_TRUE(v1_page_to_detail_report_items({}).empty());
  auto page = read_wb_detail_report_item_v1_list(R"([{"rrdId":3},{"rrdId":1},{"rrdId":2,"nmId":7}])").value();
  const auto items = v1_page_to_detail_report_items(std::move(page));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].rrd_id, 3);
  EXPECT_EQ(items[1].rrd_id, 1);
  EXPECT_EQ(items[2].rrd_id, 2);
  EXPECT_EQ(items[2].nm_id, 7);

  // The fake marketplace's page converts row by row, the cursor of each row kept.
  const auto fixture_rows = v1_page_to_detail_report_items(
      read_wb_detail_report_item_v1_list(wb_fixture("finance/api.finance.v1.sales-reports.detailed.json")).value());
  ASSERT_EQ(fixture_rows.size(), 3u);
  for (std::size_t i = 0; i < fixture_rows.size(); ++i) {
    EXPECT_EQ(fixture_rows[i].rrd_id, 1232610467 + static_cast<std::int64_t>(i));
    EXPECT_EQ(fixture_rows[i].sa_name, "MAB123");
    EXPECT_FALSE(fixture_rows[i].ppvz_supplier_id.has_value());
  }
}

}  // namespace
}  // namespace quillon::market
