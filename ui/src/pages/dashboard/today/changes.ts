// The change feed's line: what moved between two snapshots, in words.
import { pluralRu } from "../../../shared/format";
import type { LiveChange } from "../../../stores/liveChanges";
import { signedRoubles } from "./format";

const MINUS = "\u2212";

export function changeText(change: LiveChange): string {
  const parts: string[] = [];
  if (change.orders !== 0) {
    const count = Math.abs(change.orders);
    parts.push(`${change.orders > 0 ? "+" : MINUS}${count} ${pluralRu(count, "заказ", "заказа", "заказов")}`);
  }
  if (Math.abs(change.value) >= 1) parts.push(signedRoubles(change.value));
  if (Math.abs(change.profit) >= 1) parts.push(`прогноз прибыли ${signedRoubles(change.profit)}`);
  if (change.cancellations > 0) parts.push(`+${change.cancellations} ${pluralRu(change.cancellations, "отмена", "отмены", "отмен")}`);
  return parts.length ? parts.join(" · ") : "без изменений";
}
