// The live snapshot of `get_realtime_today` with the defaults the interface fills in: what the
// realtime store keeps and the live view draws.
export interface HourPoint {
  hour: number;
  orders: number;
  value_rub: number;
}

export interface LiveForecast {
  orders_eod: number;
  value_eod_rub: number;
  profit_eod_rub: number;
  confidence_pct: number;
  vs_typical_pct: number;
  day_rank: number;
}

export interface LiveAds {
  campaigns: number;
  spend_rub: number;
  drr_pct: number;
  views: number;
  clicks: number;
  ctr_pct: number;
  cpc_rub: number;
}

export interface TopProduct {
  nm_id: number;
  product_name: string | null;
  orders: number;
  value_rub: number;
  buyout_rate_used: number;
  buyout_rate_source: string;
}

export interface LiveSnapshot {
  fetched_at: string;
  orders_today: number;
  cancelled_today: number;
  orders_value_rub: number;
  predicted_buyouts_rub: number;
  predicted_profit_rub: number;
  vs_last_week_pct: number;
  tempo_pct: number | null;
  by_hour: HourPoint[];
  baseline_by_hour: HourPoint[];
  yesterday_by_hour: HourPoint[];
  baseline_days: number;
  forecast: LiveForecast | null;
  ad_today: LiveAds | null;
  by_sku_top: TopProduct[];
  data_quality: { skus_with_low_history: number; warning: string | null; cache_age_seconds: number };
}

const list = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

export function withDefaults(raw: Partial<LiveSnapshot> | null | undefined): LiveSnapshot {
  const value = raw ?? {};
  return {
    fetched_at: value.fetched_at ?? "",
    orders_today: value.orders_today ?? 0,
    cancelled_today: value.cancelled_today ?? 0,
    orders_value_rub: value.orders_value_rub ?? 0,
    predicted_buyouts_rub: value.predicted_buyouts_rub ?? 0,
    predicted_profit_rub: value.predicted_profit_rub ?? 0,
    vs_last_week_pct: value.vs_last_week_pct ?? 0,
    tempo_pct: value.tempo_pct ?? null,
    by_hour: list(value.by_hour),
    baseline_by_hour: list(value.baseline_by_hour),
    yesterday_by_hour: list(value.yesterday_by_hour),
    baseline_days: value.baseline_days ?? 0,
    forecast: value.forecast ?? null,
    ad_today: value.ad_today ?? null,
    by_sku_top: list(value.by_sku_top),
    data_quality: { skus_with_low_history: 0, warning: null, cache_age_seconds: 0, ...(value.data_quality ?? {}) },
  };
}
