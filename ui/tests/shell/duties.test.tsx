import { cleanup, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EVENTS_CHANGED } from "../../src/api/events";
import { utcToday } from "../../src/shared/dates";
import { alertNotification, countActiveReminders, type AlertKind } from "../../src/shell/duties";
import { setSyncStatus } from "../../src/stores/sync";
import { FakeShell, settle } from "../support/fake_shell";
import { renderAppAt } from "../support/render_app";
import { inZones } from "../support/time_zones";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const EAST_AND_WEST = ["Asia/Tokyo", "America/New_York"];

describe("the reminder count", () => {
  const today = "2025-03-10";
  it.each([
    [{ status: "planned", planned_date: today }, 1],
    [{ status: "in_progress", planned_date: "2025-03-01" }, 1],
    [{ status: "completed", planned_date: today }, 0],
    [{ status: "cancelled", planned_date: today }, 0],
    [{ status: "planned", planned_date: null }, 0],
    [{ status: "planned", planned_date: "" }, 0],
    [{ status: "planned", planned_date: "2025-03-11" }, 0],
  ])("%j counts %i", (event, expected) => expect(countActiveReminders([event], today)).toBe(expected));

  it("takes today as the UTC date, east and west of UTC", () =>
    inZones(EAST_AND_WEST, () => {
      // Just after local midnight in Tokyo, and in the evening in New York: both still 2025-03-09 in UTC.
      expect(utcToday(new Date("2025-03-10T00:30:00+09:00"))).toBe("2025-03-09");
      expect(utcToday(new Date("2025-03-09T20:00:00-05:00"))).toBe("2025-03-10");
    }));
});

describe("desktop notification texts", () => {
  it.each<[AlertKind, number, string, string]>([
    ["compliance", 1, "🚨 Критичное событие WB", "Получен 1 алерт уровня критичный. Откройте раздел Мониторинг для деталей."],
    ["compliance", 3, "🚨 3 критичных события WB", "Получено 3 алерта уровня критичный. Откройте раздел Мониторинг для деталей."],
    ["compliance", 21, "🚨 21 критичное событие WB", "Получено 21 алерт уровня критичный. Откройте раздел Мониторинг для деталей."],
    ["reputation", 1, "🚨 Новый 1★ отзыв", "Получен 1 критичный отзыв. Реагируйте быстро для защиты карточки в выдаче."],
    ["reputation", 3, "🚨 3 новых 1★ отзыва", "Получено 3 критичных отзыва. Реагируйте быстро для защиты карточек."],
    ["reputation", 11, "🚨 11 новых 1★ отзывов", "Получено 11 критичных отзывов. Реагируйте быстро для защиты карточек."],
    [
      "logistics",
      1,
      "🚚 ИЛ критичный — наценка на логистику",
      "Индекс локализации превысил критический порог. Распределите остатки по складам в регионах активного спроса.",
    ],
    ["logistics", 3, "🚚 3 критичных события логистики", "Получено 3 критичных события по ИЛ/ИРП. Откройте раздел Логистика для деталей."],
    ...[1, 3].map((count): [AlertKind, number, string, string] => [
      "cashbridge",
      count,
      "💰 Прогноз кассового разрыва",
      "Остаток денег по прогнозу опускается ниже буфера. Откройте Финансы → Кассовый мост и выберите рычаг, пока есть время.",
    ]),
  ])("%s with count %i", (kind, count, title, body) => expect(alertNotification(kind, count)).toEqual({ title, body }));
});

/** Renders the layout and waits until its event subscriptions are in place. */
async function mountLayout() {
  renderAppAt("/settings");
  await waitFor(() => expect(shell.listeners("token_changed")).toBe(1));
}

describe("counters and notifications in the layout", () => {
  // First in the file: the page's permission state starts as "default" here.
  it("asks for the permission before each notification while it is not granted", async () => {
    shell.answer("plugin:notification|is_permission_granted", false);
    shell.sequence("plugin:notification|request_permission", ["denied", "granted"]);
    await mountLayout();
    shell.emit("compliance_critical_alerts_created", { count: 1, source: "range_sync" });
    await waitFor(() => expect(shell.count("notifications_unread_count")).toBe(2));
    expect(shell.count("plugin:notification|notify")).toBe(0);
    shell.emit("reputation_critical_alerts_created", { count: 5, source: "manual_sync" });
    await waitFor(() => expect(shell.count("notifications_unread_count")).toBe(3));
    expect(shell.count("plugin:notification|request_permission")).toBe(2);
    expect(shell.callsOf("plugin:notification|notify")).toEqual([
      { title: "🚨 5 новых 1★ отзывов", body: "Получено 5 критичных отзывов. Реагируйте быстро для защиты карточек." },
    ]);
  });

  it("sends nothing with desktop notifications off, but counts the unread at once", async () => {
    shell.answer("get_constants", [{ id: 1, key: "notif.os_push_enabled", value: 0, unit: "", description: "" }]);
    await mountLayout();
    shell.emit("cash_gap_critical_alerts_created", { count: 2, source: "check" });
    await waitFor(() => expect(shell.count("notifications_unread_count")).toBe(2));
    expect(shell.count("plugin:notification|notify")).toBe(0);
  });

  it("still counts the unread when the notification fails", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    shell.fail("get_constants", "Ошибка: db");
    await mountLayout();
    shell.emit("localization_critical_alerts_created", { count: 1, source: "check" });
    await waitFor(() => expect(shell.count("notifications_unread_count")).toBe(2));
    expect(logged).toHaveBeenCalledWith("OS push notification failed (logistics):", "Ошибка: db");
  });

  it("recounts the reminders on events-changed and a token change, and keeps the last count on a failure", async () => {
    const today = new Date().toISOString().slice(0, 10);
    const planned = { status: "planned", planned_date: today };
    shell.answer("get_chart_events", [planned]);
    await mountLayout();
    await screen.findByLabelText("1 активных напоминаний");
    shell.answer("get_chart_events", [planned, planned]);
    window.dispatchEvent(new Event(EVENTS_CHANGED));
    await screen.findByLabelText("2 активных напоминаний");
    shell.answer("get_chart_events", [planned, planned, planned]);
    shell.emit("token_changed", true);
    await screen.findByLabelText("3 активных напоминаний");
    shell.fail("get_chart_events", "Ошибка: db");
    window.dispatchEvent(new Event(EVENTS_CHANGED));
    await waitFor(() => expect(shell.count("get_chart_events")).toBe(4));
    await settle();
    expect(screen.getByLabelText("3 активных напоминаний")).toBeTruthy();
  });
});

describe("the layout's timers", () => {
  beforeEach(() => vi.useFakeTimers());

  it("counts every minute and polls the reputation at 30 s, 300 s, 600 s", async () => {
    renderAppAt("/settings");
    await vi.advanceTimersByTimeAsync(0);
    expect([shell.count("get_chart_events"), shell.count("notifications_unread_count")]).toEqual([1, 1]);
    await vi.advanceTimersByTimeAsync(29_999);
    expect(shell.count("get_reputation_polling_flag")).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(shell.count("get_reputation_polling_flag")).toBe(1);
    await vi.advanceTimersByTimeAsync(30_000);
    expect([shell.count("get_chart_events"), shell.count("notifications_unread_count")]).toEqual([2, 2]);
    await vi.advanceTimersByTimeAsync(240_000);
    expect(shell.count("get_reputation_polling_flag")).toBe(2);
    await vi.advanceTimersByTimeAsync(300_000);
    expect(shell.count("get_reputation_polling_flag")).toBe(3);
    expect([shell.count("get_chart_events"), shell.count("notifications_unread_count")]).toEqual([11, 11]);
    expect(shell.count("sync_reputation_now")).toBe(0);
  });

  it("skips the poll while a synchronisation runs", async () => {
    setSyncStatus("syncing", "Синхронизация...");
    try {
      renderAppAt("/settings");
      await vi.advanceTimersByTimeAsync(300_000);
      expect(shell.count("get_reputation_polling_flag")).toBe(0);
    } finally {
      setSyncStatus("idle");
    }
  });

  it.each([
    [{ has_new_feedbacks: true, has_new_questions: false }, 1],
    [{ has_new_feedbacks: false, has_new_questions: true }, 1],
    [{ has_new_feedbacks: false, has_new_questions: false }, 0],
  ])("starts a reputation sync for %j: %i", async (flag, syncs) => {
    shell.answer("get_reputation_polling_flag", flag);
    renderAppAt("/settings");
    await vi.advanceTimersByTimeAsync(30_000);
    expect(shell.count("sync_reputation_now")).toBe(syncs);
  });

  it.each([["succeeds"], ["fails"]])("skips ticks while its own sync runs, and polls again after it %s", async (outcome) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    shell.answer("get_reputation_polling_flag", { has_new_feedbacks: true, has_new_questions: false });
    const sync = shell.hold("sync_reputation_now");
    renderAppAt("/settings");
    await vi.advanceTimersByTimeAsync(300_000);
    expect([shell.count("get_reputation_polling_flag"), sync.waiting()]).toEqual([1, 1]);
    if (outcome === "succeeds") sync.release({});
    else sync.fail("Ошибка загрузки профиля: x");
    await vi.advanceTimersByTimeAsync(300_000);
    expect(shell.count("get_reputation_polling_flag")).toBe(2);
  });

  it("stops everything when the layout unmounts", async () => {
    renderAppAt("/settings");
    await vi.advanceTimersByTimeAsync(1000);
    const events = [
      "compliance_critical_alerts_created",
      "reputation_critical_alerts_created",
      "localization_critical_alerts_created",
      "cash_gap_critical_alerts_created",
      "token_changed",
      "app_log",
    ];
    expect(events.map((event) => shell.listeners(event))).toEqual([1, 1, 1, 1, 1, 1]);
    cleanup();
    const calls = shell.names().length;
    expect(events.map((event) => shell.listeners(event))).toEqual([0, 0, 0, 0, 0, 0]);
    window.dispatchEvent(new Event(EVENTS_CHANGED));
    await vi.advanceTimersByTimeAsync(900_000);
    expect(shell.names().length).toBe(calls);
  });
});
