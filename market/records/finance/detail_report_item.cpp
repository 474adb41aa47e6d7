/*
 * Reads and writes finance rows as snake-case JSON from a single table that pairs each key with a
 * member. The single-row readers work at the position of a caller's Reader, while the list
 * functions take or give a whole text. Reading, key lookup and writing all depend on that table,
 * so a change to its order shifts the array form, the looked-up positions and the written bytes
 * together. Both writers append and leave what out already holds in place.
 */
#include "market/records/finance/detail_report_item.h"

#include "core/json/json.h"
#include "core/json/reader.h"
#include "core/json/record.h"

namespace quillon::market {

// Built on the first call and kept until the program ends, so callers may hold the reference. C++
// runs this first build once even when several threads arrive together.
const json::RecordTable& WBDetailReportItem::json_table() {
  using namespace json::fields;
  using Item = WBDetailReportItem;
  // The order of entries is part of the format. In the array form the first value goes to
  // realizationreport_id and the seventh to rrd_id, so an entry put in the middle would shift the
  // later values of arrays written before. With may_stop_early an array of seven values ends at
  // rrd_id and leaves the other 83 members of a fresh row none. Key and member are given
  // separately, so the compiler does not notice a key paired with another member of the same type.
  static const json::RecordTable table{"WBDetailReportItem", may_stop_early, {
      field<&Item::realizationreport_id>("realizationreport_id", optional),
      field<&Item::date_from>("date_from", optional),
      field<&Item::date_to>("date_to", optional),
      field<&Item::create_dt>("create_dt", optional),
      field<&Item::currency_name>("currency_name", optional),
      field<&Item::suppliercontract_code>("suppliercontract_code", optional),
      field<&Item::rrd_id>("rrd_id", optional),
      field<&Item::gi_id>("gi_id", optional),
      field<&Item::dlv_prc>("dlv_prc", optional),
      field<&Item::fix_tariff_date_from>("fix_tariff_date_from", optional),
      field<&Item::fix_tariff_date_to>("fix_tariff_date_to", optional),
      field<&Item::subject_name>("subject_name", optional),
      field<&Item::nm_id>("nm_id", optional),
      field<&Item::brand_name>("brand_name", optional),
      field<&Item::sa_name>("sa_name", optional),
      field<&Item::ts_name>("ts_name", optional),
      field<&Item::barcode>("barcode", optional),
      field<&Item::doc_type_name>("doc_type_name", optional),
      field<&Item::supplier_oper_name>("supplier_oper_name", optional),
      field<&Item::quantity>("quantity", optional),
      field<&Item::delivery_amount>("delivery_amount", optional),
      field<&Item::return_amount>("return_amount", optional),
      field<&Item::rr_dt>("rr_dt", optional),
      field<&Item::order_dt>("order_dt", optional),
      field<&Item::sale_dt>("sale_dt", optional),
      field<&Item::retail_price>("retail_price", optional),
      field<&Item::retail_amount>("retail_amount", optional),
      field<&Item::retail_price_withdisc_rub>("retail_price_withdisc_rub", optional),
      field<&Item::sale_percent>("sale_percent", optional),
      field<&Item::product_discount_for_report>("product_discount_for_report", optional),
      field<&Item::supplier_promo>("supplier_promo", optional),
      field<&Item::ppvz_spp_prc>("ppvz_spp_prc", optional),
      field<&Item::commission_percent>("commission_percent", optional),
      field<&Item::ppvz_kvw_prc_base>("ppvz_kvw_prc_base", optional),
      field<&Item::ppvz_kvw_prc>("ppvz_kvw_prc", optional),
      field<&Item::sup_rating_prc_up>("sup_rating_prc_up", optional),
      field<&Item::is_kgvp_v2>("is_kgvp_v2", optional),
      field<&Item::ppvz_sales_commission>("ppvz_sales_commission", optional),
      field<&Item::ppvz_for_pay>("ppvz_for_pay", optional),
      field<&Item::ppvz_reward>("ppvz_reward", optional),
      field<&Item::ppvz_vw>("ppvz_vw", optional),
      field<&Item::ppvz_vw_nds>("ppvz_vw_nds", optional),
      field<&Item::delivery_rub>("delivery_rub", optional),
      field<&Item::rebill_logistic_cost>("rebill_logistic_cost", optional),
      field<&Item::rebill_logistic_org>("rebill_logistic_org", optional),
      field<&Item::acquiring_fee>("acquiring_fee", optional),
      field<&Item::acquiring_percent>("acquiring_percent", optional),
      field<&Item::payment_processing>("payment_processing", optional),
      field<&Item::acquiring_bank>("acquiring_bank", optional),
      field<&Item::storage_fee>("storage_fee", optional),
      field<&Item::acceptance>("acceptance", optional),
      field<&Item::penalty>("penalty", optional),
      field<&Item::additional_payment>("additional_payment", optional),
      field<&Item::deduction>("deduction", optional),
      field<&Item::office_name>("office_name", optional),
      field<&Item::gi_box_type_name>("gi_box_type_name", optional),
      field<&Item::ppvz_office_name>("ppvz_office_name", optional),
      field<&Item::ppvz_office_id>("ppvz_office_id", optional),
      field<&Item::delivery_method>("delivery_method", optional),
      field<&Item::ppvz_supplier_id>("ppvz_supplier_id", optional),
      field<&Item::ppvz_supplier_name>("ppvz_supplier_name", optional),
      field<&Item::ppvz_inn>("ppvz_inn", optional),
      field<&Item::shk_id>("shk_id", optional),
      field<&Item::declaration_number>("declaration_number", optional),
      field<&Item::bonus_type_name>("bonus_type_name", optional),
      field<&Item::sticker_id>("sticker_id", optional),
      field<&Item::site_country>("site_country", optional),
      field<&Item::country_name>("country_name", optional),
      field<&Item::oblast_okrug_name>("oblast_okrug_name", optional),
      field<&Item::region_name>("region_name", optional),
      field<&Item::srv_dbs>("srv_dbs", optional),
      field<&Item::kiz>("kiz", optional),
      field<&Item::srid>("srid", optional),
      field<&Item::report_type>("report_type", optional),
      field<&Item::is_legal_entity>("is_legal_entity", optional),
      field<&Item::trbx_id>("trbx_id", optional),
      field<&Item::assembly_id>("assembly_id", optional),
      field<&Item::installment_cofinancing_amount>("installment_cofinancing_amount", optional),
      field<&Item::wibes_wb_discount_percent>("wibes_wb_discount_percent", optional),
      field<&Item::cashback_amount>("cashback_amount", optional),
      field<&Item::cashback_discount>("cashback_discount", optional),
      field<&Item::cashback_commission_change>("cashback_commission_change", optional),
      field<&Item::order_uid>("order_uid", optional),
      field<&Item::payment_schedule>("payment_schedule", optional),
      field<&Item::seller_promo_id>("seller_promo_id", optional),
      field<&Item::seller_promo_discount>("seller_promo_discount", optional),
      field<&Item::loyalty_id>("loyalty_id", optional),
      field<&Item::loyalty_discount>("loyalty_discount", optional),
      field<&Item::uuid_promocode>("uuid_promocode", optional),
      field<&Item::sale_price_promocode_discount_prc>("sale_price_promocode_discount_prc", optional),
  }};
  return table;
}

// The table picks the object or the array form from the input. It must be the table of the type
// whose address it fills, and row is to be used only when the result is true.
bool deserialize_wb_detail_report_item(json::Reader& reader, WBDetailReportItem& row) {
  return WBDetailReportItem::json_table().read(reader, &row);
}

// Goes through read_object_form instead of read, so an array that
// deserialize_wb_detail_report_item accepts is refused here.
bool read_wb_detail_report_item(json::Reader& reader, WBDetailReportItem& row) {
  return WBDetailReportItem::json_table().read_object_form(reader, &row);
}

// Turns the table's index, counted from 0, into a position counted from 1: realizationreport_id
// has index 0 and gives 1, rrd_id has 6 and gives 7, the last key has 89 and gives 90. The V1
// lookup returns its index without the added 1, so the two results must not be mixed.
std::optional<std::size_t> match_wb_detail_report_item_field(std::string_view key) {
  const auto index = WBDetailReportItem::json_table().index_of(key);
  if (!index) return std::nullopt;
  return *index + 1;  // positions count from 1
}

// Adds one bare object with no separator, so two calls in a row give two objects side by side and
// not a JSON array. For several rows use write_wb_detail_report_items.
void write_wb_detail_report_item(const WBDetailReportItem& row, std::string& out) {
  out += json::write(row).value();  // texts and numbers only: the write cannot fail
}

// Reads into a plain vector, so the caller gets every stored row or an error. The V1 page reader
// uses a RecordList instead, which drops a row that does not read and goes on.
std::expected<std::vector<WBDetailReportItem>, json::ReadError> read_wb_detail_report_items(std::string_view text) {
  return json::read<std::vector<WBDetailReportItem>>(text, json::Use::stored_data);
}

// Builds the array in a writer of its own and adds it to out only once it is complete. For an
// empty span the loop does nothing, which leaves just the two brackets.
void write_wb_detail_report_items(std::span<const WBDetailReportItem> rows, std::string& out) {
  json::Writer writer;
  writer.begin_array();
  // The loop adds no commas itself; the rows share one writer, which keeps track of the place in
  // the array.
  for (const auto& row : rows) json::write_value(writer, row);
  writer.end_array();
  // finish is called on the moved writer, so writer must not be used after this line.
  out += std::move(writer).finish().value();
}

}  // namespace quillon::market
