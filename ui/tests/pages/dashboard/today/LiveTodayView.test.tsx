// The live view over the fake shell with fake timers: when it refreshes, the kept snapshot, the
// one-at-a-time guard, the timers' end on unmount and what a snapshot shows.
import { cleanup, fireEvent, render, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import LiveTodayView from "../../../../src/pages/dashboard/today/LiveTodayView";
import { LIVE_REFRESH_MS, resetRealtime } from "../../../../src/stores/realtime";
import { FakeShell } from "../../../support/fake_shell";
import { liveSnapshot } from "./fixtures";

let shell: FakeShell;
const calls = () => shell.count("get_realtime_today");
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2025, 2, 10, 14, 20));
  resetRealtime();
  shell = new FakeShell();
  shell.answer("get_realtime_today", liveSnapshot());
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the live view's refreshes", () => {
  it("refreshes on mount and every five minutes, and stops when it unmounts", async () => {
    const view = render(() => <LiveTodayView />);
    await flush();
    expect(calls()).toBe(1);
    await vi.advanceTimersByTimeAsync(LIVE_REFRESH_MS);
    expect(calls()).toBe(2);
    view.unmount();
    await vi.advanceTimersByTimeAsync(3 * LIVE_REFRESH_MS);
    expect(calls()).toBe(2);
  });

  it("shows the kept snapshot without a call within a minute, and refreshes a stale one", async () => {
    const first = render(() => <LiveTodayView />);
    await flush();
    first.unmount();
    await vi.advanceTimersByTimeAsync(59_000);
    const second = render(() => <LiveTodayView />);
    await flush();
    expect(calls()).toBe(1);
    expect(screen.getByText("Сегодня вживую")).toBeTruthy();
    expect(screen.getByText("Температура дня")).toBeTruthy();
    second.unmount();
    await vi.advanceTimersByTimeAsync(2_000);
    render(() => <LiveTodayView />);
    await flush();
    expect(calls()).toBe(2);
  });

  it("runs one refresh at a time and keeps the snapshot when one fails", async () => {
    const held = shell.hold("get_realtime_today");
    render(() => <LiveTodayView />);
    await flush();
    expect(screen.getByText("Загрузка реалтайм-данных… Первый запрос может занять до минуты.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Обновление…" }));
    await vi.advanceTimersByTimeAsync(LIVE_REFRESH_MS);
    expect(calls()).toBe(1);
    held.release(liveSnapshot());
    await flush();
    shell.fail("get_realtime_today", "WB API 503");
    fireEvent.click(screen.getByRole("button", { name: "🔄 Обновить" }));
    await flush();
    expect(screen.getByText(/Не удалось обновить данные: WB API 503/)).toBeTruthy();
    expect(screen.getByText("Топ-10 SKU за сегодня")).toBeTruthy();
  });

  it("adds a change to the feed when a refresh brings one more cancellation", async () => {
    shell.sequence("get_realtime_today", [liveSnapshot(), liveSnapshot({ cancelled_today: 1 })]);
    render(() => <LiveTodayView />);
    await flush();
    expect(screen.getByText("Изменений пока не было — следующая проверка через несколько минут.")).toBeTruthy();
    await vi.advanceTimersByTimeAsync(LIVE_REFRESH_MS);
    expect(screen.getByText(/\+1 отмена/)).toBeTruthy();
  });
});

describe("what a snapshot shows", () => {
  it("says the day has just begun without orders", async () => {
    shell.answer("get_realtime_today", liveSnapshot({ orders_today: 0, tempo_pct: null }));
    render(() => <LiveTodayView />);
    await flush();
    expect(screen.getByText("Заказов за сегодня пока нет — день только начался. Карточка обновляется автоматически каждые 5 минут.")).toBeTruthy();
    expect(screen.getByText("Рано судить")).toBeTruthy();
    expect(screen.queryByText("Заказы по часам")).toBeNull();
  });

  it("shows product names as text and the signals of the hour", async () => {
    render(() => <LiveTodayView />);
    await flush();
    expect(screen.getByText("<img src=x onerror=alert(1)>")).toBeTruthy();
    expect(document.querySelector("img")).toBeNull();
    expect(screen.getByText(/Нет заказов последние 2 часа подряд/)).toBeTruthy();
    expect(screen.getByText("Нормальный день")).toBeTruthy();
  });
});
