import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createSyncStore,
  dayProgress,
  estimateSyncSeconds,
  MAX_SYNC_LOG_LINES,
  missingTokenCategories,
} from "../../src/stores/sync";
import { FakeShell, FRESH_STATUS, settle } from "../support/fake_shell";
import { inZones } from "../support/time_zones";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2025-01-01T12:00:00Z"));
});
afterEach(() => vi.useRealTimers());

const status = (is_syncing: boolean, message: string | null = "") => ({ ...FRESH_STATUS, is_syncing, message });

/** Runs the poller over the given status answers: the first asked at start, then one a second. */
async function poll(answers: unknown[]) {
  shell.sequence("get_status", answers);
  const store = createSyncStore();
  const stop = await store.startStatusPoller();
  await settle();
  for (let tick = 1; tick < answers.length; tick++) {
    await vi.advanceTimersByTimeAsync(1000);
    await settle();
  }
  return { store, stop };
}

describe("the sync log", () => {
  it("keeps the last 500 lines", () => {
    const store = createSyncStore();
    for (let line = 1; line <= 501; line++) store.appendSyncLog(`12:00:00 line ${line}`);
    expect(store.state.syncLogs).toHaveLength(MAX_SYNC_LOG_LINES);
    expect(store.state.syncLogs[0]).toBe("12:00:00 line 2");
    expect(store.state.syncLogs.at(-1)).toBe("12:00:00 line 501");
  });

  it.each(["Asia/Tokyo", "America/New_York"])("stamps a line without a full time with the local time (%s)", (zone) =>
    inZones([zone], () => {
      const store = createSyncStore();
      store.appendSyncLog("12:34:56 x");
      store.appendSyncLog("12:34 x");
      const local = zone === "Asia/Tokyo" ? "21:00:00" : "07:00:00";
      expect(store.state.syncLogs).toEqual(["12:34:56 x", `${local} 12:34 x`]);
    }),
  );

  it("clears", () => {
    const store = createSyncStore();
    store.appendSyncLog("x");
    store.clearSyncLog();
    expect(store.state.syncLogs).toEqual([]);
  });
});

describe("the day counter of log lines", () => {
  it.each([
    ["ℹ️  📅 Загрузка дня 3 / 10: 2025-01-03", { current: 3, total: 10 }],
    ["📅 Загрузка дня 10/10: 2025-01-10", { current: 10, total: 10 }],
    ["📅 Загрузка дня 3 / 0: 2025-01-03", null],
    ["📅 Загрузка 3 / 10", null],
  ])("%s", (line, expected) => expect(dayProgress(line)).toEqual(expected));

  it("comes from app_log lines and survives a line without a total", async () => {
    const { store, stop } = await poll([status(false)]);
    shell.emit("app_log", "ℹ️  📅 Загрузка дня 3 / 10: 2025-01-03");
    shell.emit("app_log", "📅 Загрузка дня 3 / 0: 2025-01-03");
    expect(store.state.syncRealProgress).toEqual({ current: 3, total: 10 });
    expect(store.state.syncLogs).toHaveLength(2);
    stop();
  });
});

describe("the status poller", () => {
  const ended = (message: string | null) => [status(false), status(true, "Синхронизация..."), status(false, message)];

  it.each([
    ["⚠️ Синхронизация отменена (2025-01-01 — 2025-01-02)", "cancelled", "Отменена"],
    ["Синхронизация отменена пользователем", "cancelled", "Отменена"],
    ["❌ Ошибка: x", "error", "❌ Ошибка: x"],
    ["✅ Интервальная синхронизация завершена (2025-01-01 — 2025-01-02)", "success", "Завершена"],
    ["⚠️ Интервальная синхронизация завершена частично (2025-01-01 — 2025-01-02)", "partial", "⚠️ Частично"],
    ["⚠️ Синхронизация завершена частично", "partial", "⚠️ Частично"],
    ["", "success", "Завершена"],
    [null, "success", "Завершена"],
  ])("classifies the end %j", async (message, syncStatus, syncMessage) => {
    const { store, stop } = await poll(ended(message));
    expect([store.state.syncStatus, store.state.syncMessage]).toEqual([syncStatus, syncMessage]);
    stop();
  });

  it("notes each end once and reports a start seen elsewhere", async () => {
    const { store, stop } = await poll([status(false), status(true)]);
    expect([store.state.syncStatus, store.state.syncMessage]).toEqual(["syncing", "Синхронизация..."]);
    expect(store.state.lastSyncCompletedAt).toBeNull();
    shell.sequence("get_status", [status(false), status(false)]);
    await vi.advanceTimersByTimeAsync(1000);
    const completedAt = store.state.lastSyncCompletedAt;
    expect(completedAt).toBe(Date.now());
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.state.lastSyncCompletedAt).toBe(completedAt);
    stop();
  });

  it("does not report a run already going at its first answer as started, but classifies its end", async () => {
    const { store, stop } = await poll([status(true), status(true)]);
    expect(store.state.syncStatus).toBe("idle");
    shell.sequence("get_status", [status(false, "❌ Ошибка: x")]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.state.syncStatus).toBe("error");
    stop();
  });

  it("leaves a start alone that a page already reported", async () => {
    const store = createSyncStore();
    shell.sequence("get_status", [status(false), status(true)]);
    const stop = await store.startStatusPoller();
    await settle();
    store.setSyncStatus("syncing", "Синхронизация 2025-01-01 — 2025-01-02");
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.state.syncMessage).toBe("Синхронизация 2025-01-01 — 2025-01-02");
    stop();
  });

  it("leaves the end alone that a run's own answer reported, and reports the next run seen elsewhere", async () => {
    const store = createSyncStore();
    shell.sequence("get_status", [status(false), status(true), status(false, "❌ Ошибка: поздно"), status(true), status(false, "❌ Ошибка: x")]);
    const stop = await store.startStatusPoller();
    store.setSyncStatus("syncing", "Синхронизация...");
    store.beginSyncRange("2025-01-01", "2025-01-01", 150);
    await vi.advanceTimersByTimeAsync(1000);
    store.finishSyncRun(false);
    const completedAt = Date.now();
    expect([store.state.syncStatus, store.state.syncMessage, store.state.activeSyncRange]).toEqual(["success", "Завершена", null]);
    expect(store.state.lastSyncCompletedAt).toBe(completedAt);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.state.syncStatus).toBe("success");
    expect(store.state.lastSyncCompletedAt).toBe(completedAt);
    await vi.advanceTimersByTimeAsync(2000);
    expect([store.state.syncStatus, store.state.syncMessage]).toEqual(["error", "❌ Ошибка: x"]);
    expect(store.state.lastSyncCompletedAt).toBe(Date.now());
    // An end the poller reported first stays; the answer only closes the range.
    store.beginSyncRange("2025-01-02", "2025-01-02", 150);
    store.finishSyncRun(true);
    expect([store.state.syncStatus, store.state.activeSyncRange]).toEqual(["error", null]);
    stop();
  });

  it("takes each answer whole: the categories an answer leaves out are gone", async () => {
    const connected = { ...status(false), wildberries_connected: true };
    const { store, stop } = await poll([{ ...connected, wb_missing_categories: ["Продвижение"] }]);
    expect(missingTokenCategories(store.state.status)).toEqual(["Продвижение"]);
    shell.sequence("get_status", [connected]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(missingTokenCategories(store.state.status)).toEqual([]);
    stop();
  });

  it("changes nothing on a failing get_status, and keeps the previous answer for the next one", async () => {
    const { store, stop } = await poll([status(true), { error: "boom" }, status(false, "❌ Ошибка: y")]);
    expect(store.state.status?.message).toBe("❌ Ошибка: y");
    expect(store.state.syncStatus).toBe("error");
    expect(store.state.lastSyncCompletedAt).not.toBeNull();
    stop();
  });

  it("ends the range 100 ms after the end and closes the fade-out after 3 to 4 seconds", async () => {
    const store = createSyncStore();
    shell.sequence("get_status", [status(true), status(false)]);
    const stop = await store.startStatusPoller();
    store.beginSyncRange("2025-01-01", "2025-01-01", 150);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.state.activeSyncRange).not.toBeNull();
    await vi.advanceTimersByTimeAsync(100);
    expect(store.state.activeSyncRange).toBeNull();
    expect(store.state.fadeOutAt).toBe(Date.now() + 3000);
    await vi.advanceTimersByTimeAsync(2900);
    expect(store.state.fadeOutAt).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.state.fadeOutAt).toBeNull();
    stop();
  });

  it("ends only the range that was going at the end it reported", async () => {
    const store = createSyncStore();
    shell.sequence("get_status", [status(true), status(false)]);
    const stop = await store.startStatusPoller();
    store.beginSyncRange("2025-01-01", "2025-01-01", 150);
    await vi.advanceTimersByTimeAsync(1000);
    // The catch-up's next range starts before the delayed close of the one that ended.
    store.beginSyncRange("2025-01-02", "2025-01-02", 150);
    await vi.advanceTimersByTimeAsync(100);
    expect(store.state.activeSyncRange?.dateFrom).toBe("2025-01-02");
    expect(store.state.fadeOutAt).toBeNull();
    stop();
  });

  it("runs once: asks at start, then once a second; a second start answers a stop that does nothing; the first stop ends timer and subscription", async () => {
    const store = createSyncStore();
    const stop = await store.startStatusPoller();
    const idle = await store.startStatusPoller();
    await settle();
    expect(shell.listeners("app_log")).toBe(1);
    expect(shell.count("get_status")).toBe(1);
    expect(store.state.status).not.toBeNull();
    idle();
    await vi.advanceTimersByTimeAsync(999);
    expect(shell.count("get_status")).toBe(1);
    await vi.advanceTimersByTimeAsync(1001);
    expect(shell.count("get_status")).toBe(3);
    stop();
    expect(shell.listeners("app_log")).toBe(0);
    await vi.advanceTimersByTimeAsync(5000);
    expect(shell.count("get_status")).toBe(3);
    // Freed: the next start asks again at once.
    const again = await store.startStatusPoller();
    expect(shell.count("get_status")).toBe(4);
    again();
  });

  it("stopped before its first answer, takes nothing from it and asks no more", async () => {
    const store = createSyncStore();
    const held = shell.hold("get_status");
    const stop = await store.startStatusPoller();
    expect(held.waiting()).toBe(1);
    stop();
    held.release(status(true));
    await settle();
    await vi.advanceTimersByTimeAsync(5000);
    expect([store.state.status, held.waiting(), shell.count("get_status"), shell.listeners("app_log")]).toEqual([null, 0, 1, 0]);
  });
});

describe("estimateSyncSeconds", () => {
  it.each([
    ["2025-01-01", "2025-01-01", 150],
    ["2025-01-01", "2025-01-07", 330],
    ["2025-01-01", "2025-01-30", 1260],
    ["2025-01-02", "2025-01-01", 150],
  ])("%s … %s → %i s", (from, to, seconds) =>
    inZones(["Asia/Tokyo", "America/New_York"], () => expect(estimateSyncSeconds(from, to)).toBe(seconds)),
  );

  it("counts calendar days across a clock change", () =>
    inZones(["Europe/Berlin"], () => expect(estimateSyncSeconds("2025-03-29", "2025-03-31")).toBe(210)),
  );
});
