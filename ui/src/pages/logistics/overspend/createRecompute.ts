// The recompute of orders_geo from the raw store, owned by the frame: one run at a time, its
// message fades after 10 seconds, and the two overspend reports reload after a run that read.
import { createSignal } from "solid-js";
import { materialize_from_raw } from "../../../api/commands";
import { createFadingMessage } from "../loaders";
import { recomputeOutcome, type MaterializeClass } from "./recompute";

const MESSAGE_MS = 10_000;

export function createRecompute(reload: () => void) {
  const [running, setRunning] = createSignal(false);
  const message = createFadingMessage();
  const start = async () => {
    if (running()) return;
    setRunning(true);
    message.show("Пересчёт orders_geo из raw cache…", MESSAGE_MS);
    try {
      const report = await materialize_from_raw<{ per_class?: MaterializeClass[] }>(["orders_geo"], null);
      const outcome = recomputeOutcome(report?.per_class);
      message.show(outcome.message, MESSAGE_MS);
      if (outcome.reload) reload();
    } catch (failure) {
      message.show(`Ошибка пересчёта: ${String(failure)}`, MESSAGE_MS);
    } finally {
      setRunning(false);
    }
  };
  return { running, message: message.text, start };
}
