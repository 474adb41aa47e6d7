import { cleanup, render, screen } from "@solidjs/testing-library";
import { createSignal } from "solid-js";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { elapsedText, progressPercent, remainingText, SyncProgressBanner } from "../../src/shared/SyncProgressBanner";
import { beginSyncRange, endSyncRange, setSyncStatus, startStatusPoller } from "../../src/stores/sync";
import { FakeShell } from "../support/fake_shell";

let shell: FakeShell;
let stop: () => void;

beforeEach(async () => {
  vi.useFakeTimers();
  shell = new FakeShell();
  stop = await startStatusPoller();
});
afterEach(() => {
  cleanup();
  stop();
  vi.useRealTimers();
});

describe("progress figures", () => {
  it.each([
    [false, null, 0, 150, 0],
    [false, null, 60, 150, 40],
    [false, null, 142.5, 150, 95],
    [false, null, 600, 150, 95],
    [false, null, 10, 0, 0],
    [false, { current: 3, total: 10 }, 5, 150, 30],
    [false, { current: 10, total: 10 }, 5, 150, 95],
    [true, { current: 3, total: 10 }, 5, 150, 100],
  ])("finished %s, days %j, %d s of %d s → %d %%", (finished, progress, elapsed, estimate, percent) =>
    expect(progressPercent(finished, progress, elapsed, estimate)).toBe(percent),
  );

  it.each([
    [null, 10, 150, "осталось ~3 мин (приблизительно)"],
    [null, 150, 150, "ещё немного..."],
    [{ current: 3, total: 10 }, 60, 150, "осталось ~3 мин (по факту 3/10 дней)"],
    [{ current: 10, total: 10 }, 60, 150, "ещё немного..."],
    [{ current: 0, total: 10 }, 10, 150, "осталось ~3 мин (приблизительно)"],
  ])("remaining with days %j at %d s of %d s: %s", (progress, elapsed, estimate, text) =>
    expect(remainingText(progress, elapsed, estimate)).toBe(text),
  );

  it.each([
    [9, "9 сек"],
    [65, "1 мин 5 сек"],
    [120, "2 мин 0 сек"],
  ])("%d s elapsed: %s", (seconds, text) => expect(elapsedText(seconds)).toBe(text));
});

describe("SyncProgressBanner", () => {
  function mount(estimatedSeconds = 150) {
    const [active, setActive] = createSignal(true);
    render(() => <SyncProgressBanner active={active} estimatedSeconds={() => estimatedSeconds} label={() => "Синхронизация"} />);
    return { setActive };
  }

  const percent = () => screen.getByText(/^\d+%$/).textContent;
  const fill = () => screen.getByRole("status").querySelector("[data-state]")!;

  it("follows the estimate of a one-day run without day lines", async () => {
    beginSyncRange("2025-01-01", "2025-01-01", 150);
    mount();
    expect(percent()).toBe("0%");
    expect(screen.queryByText(/осталось/)).toBeNull();
    await vi.advanceTimersByTimeAsync(9000);
    expect(screen.getByText("⏱ 9 сек прошло")).toBeTruthy();
    await vi.advanceTimersByTimeAsync(1000);
    expect(screen.getByText("осталось ~3 мин (приблизительно)")).toBeTruthy();
    await vi.advanceTimersByTimeAsync(50_000);
    expect(percent()).toBe("40%");
    await vi.advanceTimersByTimeAsync(5000);
    expect(screen.getByText("⏱ 1 мин 5 сек прошло")).toBeTruthy();
    await vi.advanceTimersByTimeAsync(85_000);
    expect(percent()).toBe("95%");
    expect(screen.getByText("ещё немного...")).toBeTruthy();
  });

  it("follows the day lines once they come", async () => {
    beginSyncRange("2025-01-01", "2025-01-10", 1260);
    mount(1260);
    await vi.advanceTimersByTimeAsync(60_000);
    shell.emit("app_log", "ℹ️  📅 Загрузка дня 3 / 10: 2025-01-03");
    await vi.advanceTimersByTimeAsync(0);
    expect(percent()).toBe("30%");
    expect(screen.getByText("осталось ~3 мин (по факту 3/10 дней)")).toBeTruthy();
  });

  it("shows a full green bar for 3 to 4 seconds after the end, then goes", async () => {
    beginSyncRange("2025-01-01", "2025-01-01", 150);
    const { setActive } = mount();
    expect(fill().getAttribute("data-state")).toBe("running");
    // The poller's next tick lands within the first second of the fade-out.
    await vi.advanceTimersByTimeAsync(1400);
    setActive(false);
    endSyncRange();
    expect(percent()).toBe("100%");
    expect(fill().getAttribute("data-state")).toBe("done");
    expect(screen.queryByText(/прошло/)).toBeNull();
    await vi.advanceTimersByTimeAsync(3000);
    expect(screen.queryByRole("status")).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each([
    ["cancelled", "Отменена", "Синхронизация отменена"],
    ["error", "❌ Ошибка", "Синхронизация прервана ошибкой"],
  ] as const)("after a %s run keeps the share it reached and says how it ended", async (status, message, label) => {
    setSyncStatus("syncing");
    beginSyncRange("2025-01-01", "2025-01-10", 1260);
    const { setActive } = mount(1260);
    shell.emit("app_log", "ℹ️  📅 Загрузка дня 4 / 10: 2025-01-04");
    // The poller's next tick lands within the first second of the fade-out.
    await vi.advanceTimersByTimeAsync(1400);
    setSyncStatus(status, message);
    setActive(false);
    endSyncRange();
    await vi.advanceTimersByTimeAsync(0);
    expect(percent()).toBe("40%");
    expect(fill().getAttribute("data-state")).toBe("stopped");
    expect(screen.getByText(label)).toBeTruthy();
    expect(screen.queryByText("Синхронизация")).toBeNull();
  });
});
