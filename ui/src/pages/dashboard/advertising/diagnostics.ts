// The automatic diagnostics of the advertising tab: the current totals against the preceding
// period's, only when the preceding period has campaign rows.
import type { AdTotals } from "./adTotals";
import { formatDecimal } from "../../../shared/format";

export interface Diagnostic {
  kind: "warning" | "success";
  text: string;
}

const percent = (value: number) => Math.round(value).toString();

export function diagnose(current: AdTotals, previous: AdTotals | null): Diagnostic[] {
  if (!previous) return [];
  const lines: Diagnostic[] = [];
  const warn = (text: string) => lines.push({ kind: "warning", text });
  if (current.ctr < 1 && previous.ctr > 0 && current.ctr < 0.7 * previous.ctr)
    warn(`CTR снизился на ${percent((1 - current.ctr / previous.ctr) * 100)}% — проблемы с креативами или таргетингом`);
  if (current.cpc > 0 && previous.cpc > 0 && current.cpc > 1.3 * previous.cpc)
    warn(`CPC вырос на ${percent((current.cpc / previous.cpc - 1) * 100)}% — неэффективные ставки`);
  if (current.cr > 0 && previous.cr > 0 && current.cr < 0.7 * previous.cr)
    warn(`CR снизился на ${percent((1 - current.cr / previous.cr) * 100)}% — трафик не конвертируется`);
  if (current.roas >= 2) lines.push({ kind: "success", text: `ROAS ${formatDecimal(current.roas, 1)} — реклама прибыльна` });
  else if (current.roas < 1 && current.spend > 0) warn(`ROAS ${formatDecimal(current.roas, 1)} — реклама убыточна`);
  return lines;
}
