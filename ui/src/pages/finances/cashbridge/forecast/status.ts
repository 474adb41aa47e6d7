// The forecast's verdict: a breach of the buffer, a cushion not kept, a cushion never set (0 or
// less — nothing to be kept, so no all-clear), or clear.
import type { ForecastResult } from "../types";

export type ForecastStatus = "breach" | "shortfall" | "unset" | "clear";

export function forecastStatus(result: ForecastResult): ForecastStatus {
  if (result.first_below_buffer_week != null) return "breach";
  if (result.first_below_cushion_week != null) return "shortfall";
  return result.cushion_kopecks > 0 ? "clear" : "unset";
}
