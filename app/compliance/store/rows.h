#pragma once
// The row records of the five compliance tables: each field is the column of the same name, in
// column order, without the surrogate `id` of the three tables that have one. The field tables
// drive the upserts' parameters, the lists' column reading (the map_wb_*_row operations) and the
// JSON form the compliance commands answer with: every key always present, null for none, the
// `photo_urls_json` text passed through as a JSON string.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "core/json/fwd.h"
#include "core/sqlite/error.h"
#include "core/sqlite/row.h"

namespace quillon::compliance {

// Table `wb_penalties`, keyed by `dim_id`: a charge for package dimensions measured larger than declared.
struct WbPenaltyRow {
  std::int64_t dim_id = 0;
  std::int64_t nm_id = 0;
  std::optional<std::string> subject_name;
  std::optional<double> prc_over;
  std::optional<double> volume;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> length;
  std::optional<std::int64_t> height;
  std::optional<double> volume_sup;
  std::optional<std::int64_t> width_sup;
  std::optional<std::int64_t> length_sup;
  std::optional<std::int64_t> height_sup;
  std::optional<std::string> photo_urls_json;
  std::string dt_bonus;
  std::optional<bool> is_valid;  // stored as 1 or 0; any non-zero integer reads true
  std::optional<std::string> is_valid_dt;
  std::optional<double> reversal_amount;
  double penalty_amount = 0;
  std::optional<std::string> raw_ref_sha;
  std::int64_t seller_id = 0;
  std::string synced_at;

  bool operator==(const WbPenaltyRow&) const = default;
  static const json::RecordTable& json_table();
};

// Table `wb_warehouse_measurements`, keyed by `dim_id`: a warehouse's measurement, without a charge.
struct WbWarehouseMeasurementRow {
  std::int64_t dim_id = 0;
  std::int64_t nm_id = 0;
  std::optional<std::string> subject_name;
  std::optional<double> volume;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> length;
  std::optional<std::int64_t> height;
  std::optional<std::string> photo_urls_json;
  std::string dt;
  std::optional<std::string> raw_ref_sha;
  std::int64_t seller_id = 0;
  std::string synced_at;

  bool operator==(const WbWarehouseMeasurementRow&) const = default;
  static const json::RecordTable& json_table();
};

// Table `wb_deductions`: a charge for a substituted item or a wrong enclosure.
struct WbDeductionRow {
  std::string dt_bonus;
  std::int64_t nm_id = 0;
  std::optional<std::int64_t> old_shk_id;
  std::optional<std::string> old_color;
  std::optional<std::string> old_size;
  std::optional<std::string> old_sku;
  std::optional<std::string> old_vendor_code;
  std::optional<std::int64_t> new_shk_id;
  std::optional<std::string> new_color;
  std::optional<std::string> new_size;
  std::optional<std::string> new_sku;
  std::optional<std::string> new_vendor_code;
  double bonus_summ = 0;
  std::optional<std::string> bonus_type;
  std::optional<std::string> photo_urls_json;
  std::optional<std::string> raw_ref_sha;
  std::int64_t seller_id = 0;
  std::string synced_at;

  bool operator==(const WbDeductionRow&) const = default;
  static const json::RecordTable& json_table();
};

// Table `wb_goods_labeling`: a fine for goods without the required labelling; the amount comes first.
struct WbGoodsLabelingRow {
  double amount = 0;
  std::string date;
  std::optional<std::int64_t> income_id;
  std::int64_t nm_id = 0;
  std::optional<std::int64_t> shk_id;
  std::optional<std::string> sku;
  std::optional<std::string> photo_urls_json;
  std::optional<std::string> raw_ref_sha;
  std::int64_t seller_id = 0;
  std::string synced_at;

  bool operator==(const WbGoodsLabelingRow&) const = default;
  static const json::RecordTable& json_table();
};

// Table `wb_antifraud_orders`: an order flagged in a weekly period named by its first and last day.
struct WbAntifraudOrderRow {
  std::int64_t nm_id = 0;
  double sum = 0;
  std::optional<std::string> currency;
  std::string date_from;
  std::string date_to;
  std::optional<std::string> raw_ref_sha;
  std::int64_t seller_id = 0;
  std::string synced_at;

  bool operator==(const WbAntifraudOrderRow&) const = default;
  static const json::RecordTable& json_table();
};

// One result row whose columns are the record's fields in order, or the first column that does not
// fit its field (a NULL where a value is required, a text in a number, an integer beyond 32 bits in
// a size column, text that is not UTF-8).
std::expected<WbPenaltyRow, sqlite::Error> map_wb_penalty_row(const sqlite::Row& row);
std::expected<WbWarehouseMeasurementRow, sqlite::Error> map_wb_warehouse_measurement_row(const sqlite::Row& row);
std::expected<WbDeductionRow, sqlite::Error> map_wb_deduction_row(const sqlite::Row& row);
std::expected<WbGoodsLabelingRow, sqlite::Error> map_wb_goods_labeling_row(const sqlite::Row& row);
std::expected<WbAntifraudOrderRow, sqlite::Error> map_wb_antifraud_order_row(const sqlite::Row& row);

}  // namespace quillon::compliance
