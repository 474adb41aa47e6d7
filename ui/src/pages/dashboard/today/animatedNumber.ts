// A figure that eases from its old value to a new one over 600 ms and says which way it moved
// for 900 ms; the first value appears at once.
import { createEffect, createSignal, on, onCleanup, type Accessor } from "solid-js";

export const ANIMATION_MS = 600;
export const FLASH_MS = 900;
const FRAME_MS = 16;

export const easeOut = (t: number): number => 1 - (1 - t) ** 3;

export function createAnimatedNumber(target: Accessor<number>) {
  const [shown, setShown] = createSignal(target());
  const [flash, setFlash] = createSignal<"up" | "down" | null>(null);
  let frame: ReturnType<typeof setTimeout> | undefined;
  let flashTimer: ReturnType<typeof setTimeout> | undefined;

  createEffect(
    on(
      target,
      (next, previous) => {
        if (previous === undefined || next === previous) return;
        const from = shown();
        const started = Date.now();
        clearTimeout(frame);
        const step = () => {
          const t = Math.min(1, (Date.now() - started) / ANIMATION_MS);
          setShown(from + (next - from) * easeOut(t));
          if (t < 1) frame = setTimeout(step, FRAME_MS);
        };
        step();
        setFlash(next > previous ? "up" : "down");
        clearTimeout(flashTimer);
        flashTimer = setTimeout(() => setFlash(null), FLASH_MS);
      },
      { defer: false },
    ),
  );
  onCleanup(() => {
    clearTimeout(frame);
    clearTimeout(flashTimer);
  });
  return { shown, flash };
}
