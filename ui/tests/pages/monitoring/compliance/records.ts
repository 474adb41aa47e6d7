// Compliance rows as the list commands answer them, with every field present; a test overrides
// the fields it is about.
import type {
  AntifraudOrderRow,
  ComplianceSummary,
  DeductionRow,
  GoodsLabelingRow,
  PenaltyRow,
  WarehouseMeasurementRow,
} from "../../../../src/pages/monitoring/compliance/records";

const stored = { raw_ref_sha: "ab".repeat(32), seller_id: 1, synced_at: "2025-03-31T06:00:00+00:00" };

export const penalty = (fields: Partial<PenaltyRow> = {}): PenaltyRow => ({
  dim_id: 501,
  nm_id: 12345678,
  subject_name: "Кружки",
  prc_over: 37.4,
  volume: 4.2,
  width: 20,
  length: 30,
  height: 7,
  volume_sup: 2.1,
  width_sup: 15,
  length_sup: 20,
  height_sup: 7,
  photo_urls_json: '["https://photos.example/1.jpg"]',
  dt_bonus: "2025-03-20T10:00:00Z",
  is_valid: true,
  is_valid_dt: "2025-03-21T09:00:00Z",
  reversal_amount: null,
  penalty_amount: 1234.6,
  ...stored,
  ...fields,
});

export const measurement = (fields: Partial<WarehouseMeasurementRow> = {}): WarehouseMeasurementRow => ({
  dim_id: 601,
  nm_id: 12345678,
  subject_name: "Кружки",
  volume: 4.2,
  width: 20,
  length: 30,
  height: 7,
  photo_urls_json: null,
  dt: "2025-03-19T08:00:00Z",
  ...stored,
  ...fields,
});

export const deduction = (fields: Partial<DeductionRow> = {}): DeductionRow => ({
  dt_bonus: "2025-03-18T12:00:00Z",
  nm_id: 87654321,
  old_shk_id: 111,
  old_color: "красный",
  old_size: null,
  old_sku: null,
  old_vendor_code: "KR-1",
  new_shk_id: 222,
  new_color: "синий",
  new_size: null,
  new_sku: null,
  new_vendor_code: "KR-2",
  bonus_summ: 500,
  bonus_type: "Подмена товара",
  photo_urls_json: "[]",
  ...stored,
  ...fields,
});

export const labeling = (fields: Partial<GoodsLabelingRow> = {}): GoodsLabelingRow => ({
  amount: 300,
  date: "2025-03-17",
  income_id: 9001,
  nm_id: 11112222,
  shk_id: 333,
  sku: "2000000000013",
  photo_urls_json: null,
  ...stored,
  ...fields,
});

export const antifraudOrder = (fields: Partial<AntifraudOrderRow> = {}): AntifraudOrderRow => ({
  nm_id: 1,
  sum: 1000,
  currency: "RUB",
  date_from: "2025-03-10",
  date_to: "2025-03-16",
  ...stored,
  ...fields,
});

export const summary = (fields: Partial<ComplianceSummary> = {}): ComplianceSummary => ({
  total_period: 0,
  penalties_count: 0,
  deductions_count: 0,
  warehouse_measurements_count: 0,
  goods_labeling_count: 0,
  antifraud_orders_count: 0,
  antifraud_total_sum: 0,
  ...fields,
});
