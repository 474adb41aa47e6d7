/*
 * Turns lines of the marketplace's detail report into rows of the financial report, and describes
 * those rows for JSON. The conversion is driven by a table of small functions, one per column,
 * each copying a single field when the line has it. The JSON description is a second, separate
 * list of the same columns, so a new column has to be added to the row type and to both lists.
 * Neither part keeps state between calls apart from the JSON table, which is built once.
 */
#include "app/analytics/financial_report_row.h"

#include <iterator>
#include <type_traits>

#include "core/json/record.h"

namespace quillon::analytics {
namespace {

using market::WBDetailReportItem;

// Both member pointers are template arguments and not parameters, so each pairing becomes a plain
// function of its own with the same signature. That is what lets columns of different types, such
// as texts and numbers, stand together in one array.
template <auto target, auto source>
void take(const WBDetailReportItem& line, FinancialReportRow& row) {
  // The line's field is a wrapper that may be empty and the column is the bare type inside it.
  // Requiring the exact same type stops the build where the assignment below would otherwise
  // convert silently, for instance from a fractional number to a whole one.
  static_assert(std::is_same_v<std::remove_cvref_t<decltype(row.*target)>,
                               typename std::remove_cvref_t<decltype(line.*source)>::value_type>,
                "a column and its line field share a kind");
  // The condition asks whether the field is present, not whether its value is nonzero, so a
  // reported 0 or empty text is still copied. An absent field leaves the column with the value the
  // row was created with, and from the row alone the two cases may look alike.
  if (const auto& value = line.*source) row.*target = *value;
}

using FieldTake = void (*)(const WBDetailReportItem&, FinancialReportRow&);

// Each entry writes a column of its own, so their order has no effect on the result. The type
// check in take cannot notice two fields of the same type being crossed, so the names on both
// sides of an entry have to be compared by eye when one is added or changed.
constexpr FieldTake field_takes[] = {
    &take<&FinancialReportRow::realizationreport_id, &WBDetailReportItem::realizationreport_id>,
    &take<&FinancialReportRow::rrd_id, &WBDetailReportItem::rrd_id>,
    &take<&FinancialReportRow::rr_dt, &WBDetailReportItem::rr_dt>,
    &take<&FinancialReportRow::nm_id, &WBDetailReportItem::nm_id>,
    &take<&FinancialReportRow::subject_name, &WBDetailReportItem::subject_name>,
    &take<&FinancialReportRow::brand_name, &WBDetailReportItem::brand_name>,
    &take<&FinancialReportRow::sa_name, &WBDetailReportItem::sa_name>,
    &take<&FinancialReportRow::barcode, &WBDetailReportItem::barcode>,
    &take<&FinancialReportRow::ts_name, &WBDetailReportItem::ts_name>,
    &take<&FinancialReportRow::doc_type_name, &WBDetailReportItem::doc_type_name>,
    &take<&FinancialReportRow::supplier_oper_name, &WBDetailReportItem::supplier_oper_name>,
    &take<&FinancialReportRow::bonus_type_name, &WBDetailReportItem::bonus_type_name>,
    &take<&FinancialReportRow::order_dt, &WBDetailReportItem::order_dt>,
    &take<&FinancialReportRow::sale_dt, &WBDetailReportItem::sale_dt>,
    &take<&FinancialReportRow::quantity, &WBDetailReportItem::quantity>,
    &take<&FinancialReportRow::delivery_amount, &WBDetailReportItem::delivery_amount>,
    &take<&FinancialReportRow::return_amount, &WBDetailReportItem::return_amount>,
    &take<&FinancialReportRow::retail_price, &WBDetailReportItem::retail_price>,
    &take<&FinancialReportRow::retail_amount, &WBDetailReportItem::retail_amount>,
    &take<&FinancialReportRow::retail_price_withdisc_rub, &WBDetailReportItem::retail_price_withdisc_rub>,
    &take<&FinancialReportRow::sale_percent, &WBDetailReportItem::sale_percent>,
    &take<&FinancialReportRow::product_discount_for_report, &WBDetailReportItem::product_discount_for_report>,
    &take<&FinancialReportRow::ppvz_spp_prc, &WBDetailReportItem::ppvz_spp_prc>,
    &take<&FinancialReportRow::ppvz_for_pay, &WBDetailReportItem::ppvz_for_pay>,
    &take<&FinancialReportRow::commission_percent, &WBDetailReportItem::commission_percent>,
    &take<&FinancialReportRow::ppvz_kvw_prc_base, &WBDetailReportItem::ppvz_kvw_prc_base>,
    &take<&FinancialReportRow::ppvz_kvw_prc, &WBDetailReportItem::ppvz_kvw_prc>,
    &take<&FinancialReportRow::ppvz_sales_commission, &WBDetailReportItem::ppvz_sales_commission>,
    &take<&FinancialReportRow::ppvz_vw, &WBDetailReportItem::ppvz_vw>,
    &take<&FinancialReportRow::ppvz_vw_nds, &WBDetailReportItem::ppvz_vw_nds>,
    &take<&FinancialReportRow::ppvz_reward, &WBDetailReportItem::ppvz_reward>,
    &take<&FinancialReportRow::delivery_rub, &WBDetailReportItem::delivery_rub>,
    &take<&FinancialReportRow::rebill_logistic_cost, &WBDetailReportItem::rebill_logistic_cost>,
    &take<&FinancialReportRow::dlv_prc, &WBDetailReportItem::dlv_prc>,
    &take<&FinancialReportRow::acquiring_fee, &WBDetailReportItem::acquiring_fee>,
    &take<&FinancialReportRow::acquiring_percent, &WBDetailReportItem::acquiring_percent>,
    &take<&FinancialReportRow::storage_fee, &WBDetailReportItem::storage_fee>,
    &take<&FinancialReportRow::acceptance, &WBDetailReportItem::acceptance>,
    &take<&FinancialReportRow::penalty, &WBDetailReportItem::penalty>,
    &take<&FinancialReportRow::additional_payment, &WBDetailReportItem::additional_payment>,
    &take<&FinancialReportRow::deduction, &WBDetailReportItem::deduction>,
    &take<&FinancialReportRow::office_name, &WBDetailReportItem::office_name>,
    &take<&FinancialReportRow::site_country, &WBDetailReportItem::site_country>,
    &take<&FinancialReportRow::country_name, &WBDetailReportItem::country_name>,
    &take<&FinancialReportRow::oblast_okrug_name, &WBDetailReportItem::oblast_okrug_name>,
    &take<&FinancialReportRow::region_name, &WBDetailReportItem::region_name>,
    &take<&FinancialReportRow::srid, &WBDetailReportItem::srid>,
    &take<&FinancialReportRow::report_type, &WBDetailReportItem::report_type>,
    &take<&FinancialReportRow::cashback_amount, &WBDetailReportItem::cashback_amount>,
    &take<&FinancialReportRow::cashback_discount, &WBDetailReportItem::cashback_discount>,
};
// Adding or dropping an entry stops the build until this number is changed too, which is a
// reminder to bring the JSON list below into line. It checks only the count: an entry that
// replaces another, or repeats one, leaves it at 50 and passes.
static_assert(std::size(field_takes) == 50);

}  // namespace

// The quoted names are the JSON keys, spelled like the members but not tied to them by the
// compiler. Renaming a member leaves its key as it was, while editing a key changes the JSON for
// whoever reads it.
const json::RecordTable& FinancialReportRow::json_table() {
  using namespace json::fields;
  using Row = FinancialReportRow;
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers. The language makes this first construction happen once even when several threads
  // arrive together.
  static const json::RecordTable table{"FinancialReportRow", {
      field<&Row::realizationreport_id>("realizationreport_id"),
      field<&Row::rrd_id>("rrd_id"),
      field<&Row::rr_dt>("rr_dt"),
      field<&Row::nm_id>("nm_id"),
      field<&Row::subject_name>("subject_name"),
      field<&Row::brand_name>("brand_name"),
      field<&Row::sa_name>("sa_name"),
      field<&Row::barcode>("barcode"),
      field<&Row::ts_name>("ts_name"),
      field<&Row::doc_type_name>("doc_type_name"),
      field<&Row::supplier_oper_name>("supplier_oper_name"),
      field<&Row::bonus_type_name>("bonus_type_name"),
      field<&Row::order_dt>("order_dt"),
      field<&Row::sale_dt>("sale_dt"),
      field<&Row::quantity>("quantity"),
      field<&Row::delivery_amount>("delivery_amount"),
      field<&Row::return_amount>("return_amount"),
      field<&Row::retail_price>("retail_price"),
      field<&Row::retail_amount>("retail_amount"),
      field<&Row::retail_price_withdisc_rub>("retail_price_withdisc_rub"),
      field<&Row::sale_percent>("sale_percent"),
      field<&Row::product_discount_for_report>("product_discount_for_report"),
      field<&Row::ppvz_spp_prc>("ppvz_spp_prc"),
      field<&Row::ppvz_for_pay>("ppvz_for_pay"),
      field<&Row::commission_percent>("commission_percent"),
      field<&Row::ppvz_kvw_prc_base>("ppvz_kvw_prc_base"),
      field<&Row::ppvz_kvw_prc>("ppvz_kvw_prc"),
      field<&Row::ppvz_sales_commission>("ppvz_sales_commission"),
      field<&Row::ppvz_vw>("ppvz_vw"),
      field<&Row::ppvz_vw_nds>("ppvz_vw_nds"),
      field<&Row::ppvz_reward>("ppvz_reward"),
      field<&Row::delivery_rub>("delivery_rub"),
      field<&Row::rebill_logistic_cost>("rebill_logistic_cost"),
      field<&Row::dlv_prc>("dlv_prc"),
      field<&Row::acquiring_fee>("acquiring_fee"),
      field<&Row::acquiring_percent>("acquiring_percent"),
      field<&Row::storage_fee>("storage_fee"),
      field<&Row::acceptance>("acceptance"),
      field<&Row::penalty>("penalty"),
      field<&Row::additional_payment>("additional_payment"),
      field<&Row::deduction>("deduction"),
      field<&Row::office_name>("office_name"),
      field<&Row::site_country>("site_country"),
      field<&Row::country_name>("country_name"),
      field<&Row::oblast_okrug_name>("oblast_okrug_name"),
      field<&Row::region_name>("region_name"),
      field<&Row::srid>("srid"),
      field<&Row::report_type>("report_type"),
      field<&Row::cashback_amount>("cashback_amount"),
      field<&Row::cashback_discount>("cashback_discount"),
  }};
  return table;
}

// Gives one row per line in the same order, with no filtering or merging, so row i always belongs
// to line i. An empty span gives an empty vector.
std::vector<FinancialReportRow> detail_items_to_financial_rows(std::span<const WBDetailReportItem> lines) {
  // All rows are created up front with their initial values, which is what the columns of absent
  // fields keep.
  std::vector<FinancialReportRow> rows(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Every entry runs for every line, so three lines make 150 calls. A new entry in the table
    // takes effect here without a change to the loop.
    for (const FieldTake take_field : field_takes) take_field(lines[i], rows[i]);
  }
  return rows;
}

}  // namespace quillon::analytics
