// The native answers the logistics page reads, with the fields it uses.

export interface PerSkuRow {
  nm_id: number;
  product_name: string | null;
  orders: number;
  local_orders: number;
  local_share_pct: number;
  ktr: number;
  krp_pct: number;
  contribution_to_il: number;
}

export interface HeatmapRow {
  warehouse_fo: string;
  destination_fo: string;
  orders: number;
  is_local: boolean;
}

export interface LocalizationReport {
  computed_for_date: string;
  localization_index: number;
  distribution_index_pct: number;
  local_share_pct: number;
  local_orders: number;
  total_orders: number;
  per_sku: PerSkuRow[];
  heatmap: HeatmapRow[];
}

export interface HistoryRow {
  computed_for_date: string;
  localization_index: number;
  distribution_index: number;
}

export interface MoneyFigures {
  deliveries: number;
  klog_paid: number;
  klog_ideal: number;
  overspend: number;
}

export interface SkuOverspend extends MoneyFigures {
  nm_id: number;
}

export interface RouteOverspend extends MoneyFigures {
  warehouse_fo: string;
  destination_fo: string;
  route_class: "local" | "transfer";
}

export interface MoneyReport {
  overspend: number;
  deliveries_total: number;
  deliveries_classified: number;
  deliveries_unknown_route: number;
  baseline_source: { kind: "empirical" | "zonal_fallback" };
  warnings: string[];
  overspend_by_sku: SkuOverspend[];
  overspend_by_route: RouteOverspend[];
}

export interface RubReport {
  routes: { warehouse_fo: string; destination_fo: string; route_class: "local" | "transfer"; overspend: number }[];
}

export interface Warehouse {
  office_name: string;
  federal_district: string | null;
}

export interface Drilldown {
  warehouse_fo: string;
  destination_fo: string;
  overspend: number | null;
}
