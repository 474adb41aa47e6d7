/*
 * Ties the five row records to their columns through one field table per record, pairing each
 * member with a key that is both the column name and the JSON key. The upserts take their column
 * lists, placeholders and match positions from these tables, and the map functions read a result
 * row back with `sqlite::read_record`, which is told only the record type. Key spelling, field
 * order and the `optional` marks therefore have to agree with the members and the database columns
 * at the same time. The tables are the only state here, and they do not change once built.
 */
#include "app/compliance/store/rows.h"

#include "core/json/record.h"
#include "core/sqlite/record_row.h"

namespace quillon::compliance {

using namespace json::fields;

// A function-local static: the table is built on the first call, once even when several threads
// arrive together, and the reference stays good for the rest of the program. `dim_id` must remain
// a key, because the upsert's conflict clause names it.
const json::RecordTable& WbPenaltyRow::json_table() {
  // `optional` is the mark from `json::fields`, not `std::optional`; it stands on exactly the
  // members whose type is `std::optional`. The six without it must have a value in the row that is
  // read.
  static const json::RecordTable table{"WbPenaltyRow", {
      field<&WbPenaltyRow::dim_id>("dim_id"),
      field<&WbPenaltyRow::nm_id>("nm_id"),
      field<&WbPenaltyRow::subject_name>("subject_name", optional),
      field<&WbPenaltyRow::prc_over>("prc_over", optional),
      field<&WbPenaltyRow::volume>("volume", optional),
      field<&WbPenaltyRow::width>("width", optional),
      field<&WbPenaltyRow::length>("length", optional),
      field<&WbPenaltyRow::height>("height", optional),
      field<&WbPenaltyRow::volume_sup>("volume_sup", optional),
      field<&WbPenaltyRow::width_sup>("width_sup", optional),
      field<&WbPenaltyRow::length_sup>("length_sup", optional),
      field<&WbPenaltyRow::height_sup>("height_sup", optional),
      field<&WbPenaltyRow::photo_urls_json>("photo_urls_json", optional),
      field<&WbPenaltyRow::dt_bonus>("dt_bonus"),
      field<&WbPenaltyRow::is_valid>("is_valid", optional),
      field<&WbPenaltyRow::is_valid_dt>("is_valid_dt", optional),
      field<&WbPenaltyRow::reversal_amount>("reversal_amount", optional),
      field<&WbPenaltyRow::penalty_amount>("penalty_amount"),
      field<&WbPenaltyRow::raw_ref_sha>("raw_ref_sha", optional),
      field<&WbPenaltyRow::seller_id>("seller_id"),
      field<&WbPenaltyRow::synced_at>("synced_at"),
  }};
  return table;
}

// Written by conflict on `dim_id` as well, so a key added here joins the columns that a repeated
// measurement overwrites.
const json::RecordTable& WbWarehouseMeasurementRow::json_table() {
  static const json::RecordTable table{"WbWarehouseMeasurementRow", {
      field<&WbWarehouseMeasurementRow::dim_id>("dim_id"),
      field<&WbWarehouseMeasurementRow::nm_id>("nm_id"),
      field<&WbWarehouseMeasurementRow::subject_name>("subject_name", optional),
      field<&WbWarehouseMeasurementRow::volume>("volume", optional),
      field<&WbWarehouseMeasurementRow::width>("width", optional),
      field<&WbWarehouseMeasurementRow::length>("length", optional),
      field<&WbWarehouseMeasurementRow::height>("height", optional),
      field<&WbWarehouseMeasurementRow::photo_urls_json>("photo_urls_json", optional),
      field<&WbWarehouseMeasurementRow::dt>("dt"),
      field<&WbWarehouseMeasurementRow::raw_ref_sha>("raw_ref_sha", optional),
      field<&WbWarehouseMeasurementRow::seller_id>("seller_id"),
      field<&WbWarehouseMeasurementRow::synced_at>("synced_at"),
  }};
  return table;
}

// Positions count here beyond reading: the look-up for a stored deduction takes its values by
// index, `dt_bonus` 0, `nm_id` 1, `old_shk_id` 2, `new_shk_id` 7 and `seller_id` 16. The indexes
// are found by key, so moving an entry is harmless to the look-up, while renaming one of these
// five keys breaks it.
const json::RecordTable& WbDeductionRow::json_table() {
  static const json::RecordTable table{"WbDeductionRow", {
      field<&WbDeductionRow::dt_bonus>("dt_bonus"),
      field<&WbDeductionRow::nm_id>("nm_id"),
      field<&WbDeductionRow::old_shk_id>("old_shk_id", optional),
      field<&WbDeductionRow::old_color>("old_color", optional),
      field<&WbDeductionRow::old_size>("old_size", optional),
      field<&WbDeductionRow::old_sku>("old_sku", optional),
      field<&WbDeductionRow::old_vendor_code>("old_vendor_code", optional),
      field<&WbDeductionRow::new_shk_id>("new_shk_id", optional),
      field<&WbDeductionRow::new_color>("new_color", optional),
      field<&WbDeductionRow::new_size>("new_size", optional),
      field<&WbDeductionRow::new_sku>("new_sku", optional),
      field<&WbDeductionRow::new_vendor_code>("new_vendor_code", optional),
      field<&WbDeductionRow::bonus_summ>("bonus_summ"),
      field<&WbDeductionRow::bonus_type>("bonus_type", optional),
      field<&WbDeductionRow::photo_urls_json>("photo_urls_json", optional),
      field<&WbDeductionRow::raw_ref_sha>("raw_ref_sha", optional),
      field<&WbDeductionRow::seller_id>("seller_id"),
      field<&WbDeductionRow::synced_at>("synced_at"),
  }};
  return table;
}

// `income_id` and `shk_id` belong to the look-up for a stored fine although both may be none.
const json::RecordTable& WbGoodsLabelingRow::json_table() {
  static const json::RecordTable table{"WbGoodsLabelingRow", {
      field<&WbGoodsLabelingRow::amount>("amount"),
      field<&WbGoodsLabelingRow::date>("date"),
      field<&WbGoodsLabelingRow::income_id>("income_id", optional),
      field<&WbGoodsLabelingRow::nm_id>("nm_id"),
      field<&WbGoodsLabelingRow::shk_id>("shk_id", optional),
      field<&WbGoodsLabelingRow::sku>("sku", optional),
      field<&WbGoodsLabelingRow::photo_urls_json>("photo_urls_json", optional),
      field<&WbGoodsLabelingRow::raw_ref_sha>("raw_ref_sha", optional),
      field<&WbGoodsLabelingRow::seller_id>("seller_id"),
      field<&WbGoodsLabelingRow::synced_at>("synced_at"),
  }};
  return table;
}

// Both ends of the week are required: the look-up for a stored order uses them, and the week
// grouping of the store step compares them as plain texts.
const json::RecordTable& WbAntifraudOrderRow::json_table() {
  static const json::RecordTable table{"WbAntifraudOrderRow", {
      field<&WbAntifraudOrderRow::nm_id>("nm_id"),
      field<&WbAntifraudOrderRow::sum>("sum"),
      field<&WbAntifraudOrderRow::currency>("currency", optional),
      field<&WbAntifraudOrderRow::date_from>("date_from"),
      field<&WbAntifraudOrderRow::date_to>("date_to"),
      field<&WbAntifraudOrderRow::raw_ref_sha>("raw_ref_sha", optional),
      field<&WbAntifraudOrderRow::seller_id>("seller_id"),
      field<&WbAntifraudOrderRow::synced_at>("synced_at"),
  }};
  return table;
}

// One column that does not fit turns the whole row into an error; no partly filled record comes
// back.
std::expected<WbPenaltyRow, sqlite::Error> map_wb_penalty_row(const sqlite::Row& row) {
  return sqlite::read_record<WbPenaltyRow>(row);
}

std::expected<WbWarehouseMeasurementRow, sqlite::Error> map_wb_warehouse_measurement_row(const sqlite::Row& row) {
  return sqlite::read_record<WbWarehouseMeasurementRow>(row);
}

// The `old_` and `new_` columns have the same types in pairs, so a select that swapped `old_color`
// and `new_color` would be read without an error. The column order of the select is what keeps
// them apart.
std::expected<WbDeductionRow, sqlite::Error> map_wb_deduction_row(const sqlite::Row& row) {
  return sqlite::read_record<WbDeductionRow>(row);
}

std::expected<WbGoodsLabelingRow, sqlite::Error> map_wb_goods_labeling_row(const sqlite::Row& row) {
  return sqlite::read_record<WbGoodsLabelingRow>(row);
}

// `date_from` and `date_to` are both texts, so here too only the column order tells them apart.
std::expected<WbAntifraudOrderRow, sqlite::Error> map_wb_antifraud_order_row(const sqlite::Row& row) {
  return sqlite::read_record<WbAntifraudOrderRow>(row);
}

}  // namespace quillon::compliance
