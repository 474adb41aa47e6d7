#pragma once
// One line of the marketplace's detailed realization (finance) report in its snake-case naming: the
// form in which finance rows are held, kept in the raw store (the "wb_financial" texts) and read back
// by materialisation. Every field may be absent. Rows are read in the keyed form (an object) or the
// positional form (an array of up to 90 values in declaration order) and written as an object of
// all 90 keys, absent ones as null, so that the same rows always give the same bytes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/fwd.h"
#include "core/json/read_error.h"
#include "core/json/value.h"

namespace quillon::json {
class Reader;
}  // namespace quillon::json

namespace quillon::market {

struct WBDetailReportItem {
  std::optional<std::int64_t> realizationreport_id;
  std::optional<std::string> date_from;
  std::optional<std::string> date_to;
  std::optional<std::string> create_dt;
  std::optional<std::string> currency_name;
  std::optional<json::Value> suppliercontract_code;
  std::optional<std::int64_t> rrd_id;
  std::optional<std::int64_t> gi_id;
  std::optional<double> dlv_prc;
  std::optional<std::string> fix_tariff_date_from;
  std::optional<std::string> fix_tariff_date_to;
  std::optional<std::string> subject_name;
  std::optional<std::int64_t> nm_id;
  std::optional<std::string> brand_name;
  std::optional<std::string> sa_name;
  std::optional<std::string> ts_name;
  std::optional<std::string> barcode;
  std::optional<std::string> doc_type_name;
  std::optional<std::string> supplier_oper_name;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> delivery_amount;
  std::optional<std::int64_t> return_amount;
  std::optional<std::string> rr_dt;
  std::optional<std::string> order_dt;
  std::optional<std::string> sale_dt;
  std::optional<double> retail_price;
  std::optional<double> retail_amount;
  std::optional<double> retail_price_withdisc_rub;
  std::optional<std::int64_t> sale_percent;
  std::optional<double> product_discount_for_report;
  std::optional<double> supplier_promo;
  std::optional<double> ppvz_spp_prc;
  std::optional<double> commission_percent;
  std::optional<double> ppvz_kvw_prc_base;
  std::optional<double> ppvz_kvw_prc;
  std::optional<double> sup_rating_prc_up;
  std::optional<double> is_kgvp_v2;
  std::optional<double> ppvz_sales_commission;
  std::optional<double> ppvz_for_pay;
  std::optional<double> ppvz_reward;
  std::optional<double> ppvz_vw;
  std::optional<double> ppvz_vw_nds;
  std::optional<double> delivery_rub;
  std::optional<double> rebill_logistic_cost;
  std::optional<std::string> rebill_logistic_org;
  std::optional<double> acquiring_fee;
  std::optional<double> acquiring_percent;
  std::optional<std::string> payment_processing;
  std::optional<std::string> acquiring_bank;
  std::optional<double> storage_fee;
  std::optional<double> acceptance;
  std::optional<double> penalty;
  std::optional<double> additional_payment;
  std::optional<double> deduction;
  std::optional<std::string> office_name;
  std::optional<std::string> gi_box_type_name;
  std::optional<std::string> ppvz_office_name;
  std::optional<std::int64_t> ppvz_office_id;
  std::optional<std::string> delivery_method;
  std::optional<std::int64_t> ppvz_supplier_id;
  std::optional<std::string> ppvz_supplier_name;
  std::optional<std::string> ppvz_inn;
  std::optional<std::int64_t> shk_id;
  std::optional<std::string> declaration_number;
  std::optional<std::string> bonus_type_name;
  std::optional<std::string> sticker_id;
  std::optional<std::string> site_country;
  std::optional<std::string> country_name;
  std::optional<std::string> oblast_okrug_name;
  std::optional<std::string> region_name;
  std::optional<bool> srv_dbs;
  std::optional<std::string> kiz;
  std::optional<std::string> srid;
  std::optional<std::int64_t> report_type;
  std::optional<bool> is_legal_entity;
  std::optional<std::string> trbx_id;
  std::optional<std::int64_t> assembly_id;
  std::optional<double> installment_cofinancing_amount;
  std::optional<double> wibes_wb_discount_percent;
  std::optional<double> cashback_amount;
  std::optional<double> cashback_discount;
  std::optional<double> cashback_commission_change;
  std::optional<std::string> order_uid;
  std::optional<double> payment_schedule;
  std::optional<std::int64_t> seller_promo_id;
  std::optional<double> seller_promo_discount;
  std::optional<std::int64_t> loyalty_id;
  std::optional<double> loyalty_discount;
  std::optional<std::string> uuid_promocode;
  std::optional<double> sale_price_promocode_discount_prc;

  static const json::RecordTable& json_table();
  bool operator==(const WBDetailReportItem&) const = default;
};

// One row in either form at the reader's position. False on failure, which the reader keeps.
bool deserialize_wb_detail_report_item(json::Reader& reader, WBDetailReportItem& row);
// One row in the keyed form only.
bool read_wb_detail_report_item(json::Reader& reader, WBDetailReportItem& row);
// The position (1 to 90) of the field whose key is exactly `key`, or none for a key to ignore.
std::optional<std::size_t> match_wb_detail_report_item_field(std::string_view key);

// Appends the row's object: 90 keys in declaration order, no white space.
void write_wb_detail_report_item(const WBDetailReportItem& row, std::string& out);

// A whole stored text: one array of rows. Any fault fails the whole text.
std::expected<std::vector<WBDetailReportItem>, json::ReadError> read_wb_detail_report_items(std::string_view text);
// Appends the rows as one array ("[]" when there are none).
void write_wb_detail_report_items(std::span<const WBDetailReportItem> rows, std::string& out);

}  // namespace quillon::market
