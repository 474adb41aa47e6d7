// The compliance records as the native commands answer them: one object per stored row, snake_case
// keys, null for a missing value.

type Maybe<T> = T | null;

export interface PenaltyRow {
  dim_id: number;
  nm_id: number;
  subject_name: Maybe<string>;
  prc_over: Maybe<number>;
  volume: Maybe<number>;
  width: Maybe<number>;
  length: Maybe<number>;
  height: Maybe<number>;
  volume_sup: Maybe<number>;
  width_sup: Maybe<number>;
  length_sup: Maybe<number>;
  height_sup: Maybe<number>;
  photo_urls_json: Maybe<string>;
  dt_bonus: string;
  is_valid: Maybe<boolean>;
  is_valid_dt: Maybe<string>;
  reversal_amount: Maybe<number>;
  penalty_amount: number;
}

export interface WarehouseMeasurementRow {
  dim_id: number;
  nm_id: number;
  subject_name: Maybe<string>;
  volume: Maybe<number>;
  width: Maybe<number>;
  length: Maybe<number>;
  height: Maybe<number>;
  photo_urls_json: Maybe<string>;
  dt: string;
}

export interface DeductionRow {
  dt_bonus: string;
  nm_id: number;
  old_shk_id: Maybe<number>;
  old_color: Maybe<string>;
  old_size: Maybe<string>;
  old_sku: Maybe<string>;
  old_vendor_code: Maybe<string>;
  new_shk_id: Maybe<number>;
  new_color: Maybe<string>;
  new_size: Maybe<string>;
  new_sku: Maybe<string>;
  new_vendor_code: Maybe<string>;
  bonus_summ: number;
  bonus_type: Maybe<string>;
  photo_urls_json: Maybe<string>;
}

export interface GoodsLabelingRow {
  amount: number;
  date: string;
  income_id: Maybe<number>;
  nm_id: number;
  shk_id: Maybe<number>;
  sku: Maybe<string>;
  photo_urls_json: Maybe<string>;
}

export interface AntifraudOrderRow {
  nm_id: number;
  sum: number;
  currency: Maybe<string>;
  date_from: string;
  date_to: string;
}

export interface ComplianceSummary {
  total_period: number;
  penalties_count: number;
  deductions_count: number;
  warehouse_measurements_count: number;
  goods_labeling_count: number;
  antifraud_orders_count: number;
  antifraud_total_sum: number;
}

export interface ComplianceSyncResult {
  fetched: { endpoint: string; fetched: number; inserted: number }[];
  notifications_created: number;
  notifications_critical_created: number;
  warnings: string[];
  elapsed_ms: number;
}
