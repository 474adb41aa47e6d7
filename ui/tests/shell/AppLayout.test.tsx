import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isActiveEntry } from "../../src/shell/AppLayout";
import { COMMUNITY_URL, NEWS_URL, SUPPORT_URL } from "../../src/shared/links";
import { RealtimeStore, refreshRealtime, resetRealtime } from "../../src/stores/realtime";
import { setAppStatus, setSyncStatus } from "../../src/stores/sync";
import { FakeShell, FRESH_STATUS, settle } from "../support/fake_shell";
import { currentAddress, renderAppAt } from "../support/render_app";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  localStorage.clear();
});
afterEach(() => {
  cleanup();
  resetRealtime();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const RECOVERY = { failed_step: "db_open", reason: { kind: "db_open_failed", message: "m" } };

describe("the start-up redirect", () => {
  it("sends a recovery start to /recovery in place of the current entry, without asking about the first run", async () => {
    shell.answer("recovery_get_state", RECOVERY);
    shell.answer("first_time_is_needed", true);
    const entries = window.history.length;
    renderAppAt("/");
    await waitFor(() => expect(currentAddress()).toBe("/recovery"));
    expect(window.history.length).toBe(entries);
    expect(shell.count("first_time_is_needed")).toBe(0);
  });

  it("sends a first start to /first-time in place of the current entry, never opening the data page on its way", async () => {
    const firstTime = shell.hold("first_time_is_needed");
    const entries = window.history.length;
    renderAppAt("/dashboard");
    await waitFor(() => expect(firstTime.waiting()).toBe(1));
    await waitFor(() => expect(shell.count("get_status")).toBe(1));
    await settle();
    expect(screen.getByText("Загрузка...")).toBeTruthy();
    firstTime.release(true);
    await waitFor(() => expect(currentAddress()).toBe("/first-time"));
    expect(window.history.length).toBe(entries);
    expect(shell.count("get_dashboard_frame")).toBe(0);
  });

  it("stays where the address points when both questions fail, or nothing is needed", async () => {
    shell.fail("recovery_get_state", "x");
    shell.fail("first_time_is_needed", "y");
    renderAppAt("/settings");
    await waitFor(() => expect(shell.count("recovery_get_state")).toBe(1));
    await settle();
    expect(currentAddress()).toBe("/settings");
    cleanup();
    shell.answer("recovery_get_state", null);
    shell.answer("first_time_is_needed", false);
    renderAppAt("/alerts");
    await waitFor(() => expect(shell.count("first_time_is_needed")).toBe(1));
    await settle();
    expect(currentAddress()).toBe("/alerts");
  });
});

describe("bare mode", () => {
  it.each(["/first-time", "/recovery"])("draws %s without sidebar and top bar, yet runs the mount actions", async (path) => {
    vi.useFakeTimers();
    const subscribedAtCheck: number[] = [];
    shell.transport.answer("cash_bridge_check_alerts", () => {
      subscribedAtCheck.push(shell.listeners("cash_gap_critical_alerts_created"));
      return { status: 200, body: "null" };
    });
    renderAppAt(path);
    expect(screen.queryByRole("navigation")).toBeNull();
    expect(screen.queryByTitle("Обновить баланс")).toBeNull();
    await vi.advanceTimersByTimeAsync(3050);
    const mounted = ["get_chart_events", "notifications_unread_count", "cash_bridge_check_alerts"];
    expect(shell.names().filter((name) => mounted.includes(name))).toEqual(mounted);
    // A first start has no cabinet whose balance it could ask for.
    expect(shell.count("get_account_balance")).toBe(0);
    expect(subscribedAtCheck).toEqual([1]);
    // Asked at mount, then once a second.
    expect(shell.count("get_status")).toBe(4);
  });
});

describe("the sidebar", () => {
  it("lists the eight entries in order, with the version label", () => {
    renderAppAt("/settings");
    const labels = screen.getAllByRole("link").map((link) => link.textContent);
    expect(labels).toEqual([
      "Синхронизация",
      "Дашборды",
      "Мониторинг",
      "Логистика",
      "Действия",
      "Финансы (ДДС)",
      "Алерты",
      "Настройки",
    ]);
    expect(screen.getByText("v0.2.0")).toBeTruthy();
  });

  it.each([
    ["/", "Синхронизация"],
    ["/monitoring", "Мониторинг"],
    ["/monitoring?tab=penalties", "Мониторинг"],
    ["/finances?tab=cashbridge", "Финансы (ДДС)"],
    ["/data", null],
  ])("marks the entry of %s", (address, active) => {
    renderAppAt(address);
    const marked = screen.getAllByRole("link").filter((link) => link.getAttribute("aria-current") === "page");
    expect(marked.map((link) => link.textContent)).toEqual(active ? [active] : []);
  });

  it.each([
    ["/monitoring", "/monitoring/anything", true],
    ["/alerts", "/alerts/", false],
    ["/", "/dashboard", false],
  ])("entry %s on %s: %s", (entry, path, active) => expect(isActiveEntry(entry, path)).toBe(active));

  it("shows the counters as pills above 0 only", async () => {
    const today = new Date().toISOString().slice(0, 10);
    const planned = { status: "planned", planned_date: today };
    shell.answer("get_chart_events", [planned, planned, { ...planned, status: "in_progress" }]);
    shell.answer("notifications_unread_count", 1);
    renderAppAt("/settings");
    expect(await screen.findByLabelText("3 активных напоминаний")).toBeTruthy();
    expect(screen.getByLabelText("1 непрочитанных алертов").textContent).toBe("1");
    cleanup();
    shell.answer("get_chart_events", []);
    shell.answer("notifications_unread_count", 0);
    renderAppAt("/settings");
    await waitFor(() => expect(shell.count("notifications_unread_count")).toBe(2));
    await settle();
    expect(screen.queryByLabelText(/активных напоминаний|непрочитанных алертов/)).toBeNull();
  });

  it("opens the three channel addresses through the opener, else in a new window", async () => {
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);
    renderAppAt("/settings");
    fireEvent.click(screen.getByText("Поддержка"));
    fireEvent.click(screen.getByText("Новости"));
    await waitFor(() => expect(shell.count("plugin:opener|open_url")).toBe(2));
    shell.fail("plugin:opener|open_url", "no browser");
    fireEvent.click(screen.getByText("Сообщество"));
    await waitFor(() => expect(opened).toHaveBeenCalledWith(COMMUNITY_URL, "_blank"));
    expect(shell.callsOf("plugin:opener|open_url")).toEqual([{ url: SUPPORT_URL }, { url: NEWS_URL }, { url: COMMUNITY_URL }]);
    expect(opened).toHaveBeenCalledTimes(1);
  });
});

describe("the balance at start", () => {
  it("is not asked for before a cabinet is connected, and comes with the token's change", async () => {
    setAppStatus(FRESH_STATUS);
    const errors = vi.spyOn(console, "error");
    shell.answer("get_account_balance", { currency: "RUB", current: 3, for_withdraw: 0 });
    renderAppAt("/settings");
    await waitFor(() => expect(shell.listeners("token_changed")).toBe(1));
    await settle();
    expect(shell.count("get_account_balance")).toBe(0);
    expect(screen.queryByText("Баланс: нажмите ↻")).toBeNull();
    shell.emit("token_changed", true);
    await screen.findByText("Баланс");
    expect(shell.count("get_account_balance")).toBe(1);
    expect(errors).not.toHaveBeenCalled();
  });

  it("waits for the first status and is asked for once when it says connected", async () => {
    vi.useFakeTimers();
    const connected = { ...FRESH_STATUS, wildberries_connected: true };
    const first = shell.hold("get_status");
    // The store as a window's start finds it: no status yet.
    setAppStatus(null as never);
    renderAppAt("/settings");
    await vi.advanceTimersByTimeAsync(500);
    expect([first.waiting(), shell.count("get_account_balance")]).toEqual([1, 0]);
    shell.answer("get_status", connected);
    first.release(connected);
    await vi.advanceTimersByTimeAsync(3000);
    expect(shell.count("get_status")).toBeGreaterThan(1);
    expect(shell.count("get_account_balance")).toBe(1);
  });
});

describe("the top bar", () => {
  const balanceValues = () => screen.getAllByText(/₽$/);
  beforeEach(() => {
    const connected = { ...FRESH_STATUS, wildberries_connected: true, wb_seller_name: "Мой магазин" };
    shell.answer("get_status", connected);
    setAppStatus(connected);
  });

  it("shows the balance and what can be withdrawn, the balance in the success colour", async () => {
    shell.answer("get_account_balance", { currency: "RUB", current: 12345.6, for_withdraw: 0 });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    expect(screen.getByText("К выводу")).toBeTruthy();
    const [current, withdraw] = balanceValues();
    expect([current.textContent, withdraw.textContent]).toEqual(["12\u00a0345,60 ₽", "0,00 ₽"]);
    expect(current.getAttribute("data-sign")).toBe("positive");
    expect(screen.queryByText("RUB")).toBeNull();
  });

  it("draws a negative balance in the error colour with its minus", async () => {
    shell.answer("get_account_balance", { currency: "RUB", current: -500, for_withdraw: 0 });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    const [current] = balanceValues();
    expect(current.textContent).toBe("\u2212500,00 ₽");
    expect(current.getAttribute("data-sign")).toBe("negative");
  });

  it("says a balance the marketplace did not give is not known, and a zero balance is 0 ₽", async () => {
    shell.answer("get_account_balance", { currency: "", current: null, for_withdraw: 0 });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    expect(screen.getByText("нет данных")).toBeTruthy();
    expect(balanceValues().map((value) => value.textContent)).toEqual(["0,00 ₽"]);  // what can be withdrawn
  });

  it("says an amount to withdraw the marketplace did not give is not known", async () => {
    shell.answer("get_account_balance", { currency: "RUB", current: 10, for_withdraw: null });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    expect(screen.getByTitle("Маркетплейс не сообщил сумму к выводу").textContent).toBe("нет данных");
    expect(balanceValues().map((value) => value.textContent)).toEqual(["10,00 ₽"]);
  });

  it("draws a zero balance as its figure", async () => {
    shell.answer("get_account_balance", { currency: "RUB", current: 0, for_withdraw: 0 });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    expect(screen.queryByText("нет данных")).toBeNull();
    expect(balanceValues()[0].getAttribute("data-sign")).toBe("positive");
  });

  it("hints at the refresh after a failed first load, and keeps the figures after a failed reload", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.fail("get_account_balance", "Команда get_account_balance пока не реализована");
    renderAppAt("/settings");
    const hint = await screen.findByText("Баланс: нажмите ↻");
    expect(hint.getAttribute("title")).toBe("Команда get_account_balance пока не реализована");
    shell.answer("get_account_balance", { currency: "RUB", current: 10, for_withdraw: 5 });
    fireEvent.click(screen.getByTitle("Обновить баланс"));
    await screen.findByText("Баланс");
    shell.fail("get_account_balance", "Ошибка запроса баланса: timeout");
    fireEvent.click(screen.getByTitle("Обновить баланс"));
    await waitFor(() => expect(shell.count("get_account_balance")).toBe(3));
    await settle();
    expect(balanceValues().map((value) => value.textContent)).toEqual(["10,00 ₽", "5,00 ₽"]);
    expect(screen.queryByText("Баланс: нажмите ↻")).toBeNull();
  });

  it("shows a balance remembered within the minute's limit with the time it was fetched", async () => {
    const fetchedAt = "2026-12-15T09:07:05.000Z";
    shell.answer("get_account_balance", { currency: "RUB", current: -15000, for_withdraw: 0, fetched_at: fetchedAt });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    expect(balanceValues()[0].textContent).toBe("\u221215\u00a0000,00 ₽");
    const block = balanceValues()[0].closest("[title]")!;
    expect(block.getAttribute("title")).toBe(`Баланс на ${new Date(fetchedAt).toLocaleTimeString("ru-RU")}: маркетплейс отвечает не чаще раза в минуту`);
    expect(screen.queryByText("Баланс: нажмите ↻")).toBeNull();
  });

  it("disables the refresh button while a load runs", async () => {
    const balance = shell.hold("get_account_balance");
    renderAppAt("/settings");
    const button = screen.getByTitle("Обновить баланс") as HTMLButtonElement;
    await waitFor(() => expect(button.disabled).toBe(true));
    fireEvent.click(button);
    balance.release({ currency: "RUB", current: 1, for_withdraw: 1 });
    await waitFor(() => expect(button.disabled).toBe(false));
    expect(shell.count("get_account_balance")).toBe(1);
  });

  it("says how long a load waits for the minute's limit, counting down, until the answer comes", async () => {
    const balance = shell.hold("get_account_balance");
    renderAppAt("/settings");
    await waitFor(() => expect(balance.waiting()).toBe(1));
    await waitFor(() => expect(shell.listeners("balance_wait")).toBe(1));
    vi.useFakeTimers();
    shell.emit("balance_wait", { seconds: 42 });
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.getByText("Баланс обновится через 42 с")).toBeTruthy();
    await vi.advanceTimersByTimeAsync(2000);
    expect(screen.getByText("Баланс обновится через 40 с")).toBeTruthy();
    balance.release({ currency: "RUB", current: 4, for_withdraw: 1 });
    await vi.advanceTimersByTimeAsync(0);
    vi.useRealTimers();
    await screen.findByText("Баланс");
    expect(screen.queryByText(/Баланс обновится/)).toBeNull();
    // A notice while no load of this window runs (another window's) is not shown.
    shell.emit("balance_wait", { seconds: 10 });
    await settle();
    expect(screen.queryByText(/Баланс обновится/)).toBeNull();
  });

  it("clears the balance on a token change, loads it again and recounts the reminders", async () => {
    shell.answer("get_account_balance", { currency: "RUB", current: 1, for_withdraw: 1 });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    await waitFor(() => expect(shell.listeners("token_changed")).toBe(1));
    const reminders = shell.count("get_chart_events");
    const balance = shell.hold("get_account_balance");
    shell.emit("token_changed", true);
    await waitFor(() => expect(screen.queryByText("Баланс")).toBeNull());
    expect(balance.waiting()).toBe(1);
    await waitFor(() => expect(shell.count("get_chart_events")).toBe(reminders + 1));
    balance.release({ currency: "RUB", current: 2, for_withdraw: 0 });
    await waitFor(() => expect(balanceValues()[0].textContent).toBe("2,00 ₽"));
  });

  it("drops the wiped cabinet's balance and counters at once, also an answer asked before the wipe", async () => {
    const today = new Date().toISOString().slice(0, 10);
    shell.answer("get_chart_events", [{ status: "planned", planned_date: today }]);
    shell.answer("notifications_unread_count", 3);
    shell.answer("get_account_balance", { currency: "RUB", current: 5, for_withdraw: 5 });
    renderAppAt("/settings");
    await screen.findByText("Баланс");
    expect(await screen.findByLabelText("3 непрочитанных алертов")).toBeTruthy();
    expect(screen.getByLabelText("1 активных напоминаний")).toBeTruthy();
    await waitFor(() => expect(shell.listeners("cabinet_wiped")).toBe(1));
    // A reload asked before the wipe answers after it; the recounts after the wipe fail.
    const late = shell.hold("get_account_balance");
    fireEvent.click(screen.getByTitle("Обновить баланс"));
    await waitFor(() => expect(late.waiting()).toBe(1));
    shell.fail("get_chart_events", "нет базы");
    shell.fail("notifications_unread_count", "нет базы");
    const balances = shell.count("get_account_balance");
    shell.emit("cabinet_wiped", true);
    await waitFor(() => expect(screen.queryByText("Баланс")).toBeNull());
    expect(screen.queryByLabelText(/активных напоминаний|непрочитанных алертов/)).toBeNull();
    late.release({ currency: "RUB", current: 5, for_withdraw: 5 });
    await settle();
    expect(screen.queryByText("Баланс")).toBeNull();
    expect(screen.queryByText("Баланс: нажмите ↻")).toBeNull();
    // No token is left to ask with.
    expect(shell.count("get_account_balance")).toBe(balances);
  });

  it("forgets the wiped cabinet's seller, last run and live view at once, before the next status comes", async () => {
    shell.answer("get_status", {
      ...FRESH_STATUS,
      wildberries_connected: true,
      wb_seller_name: "Старый магазин",
      last_sync: "2025-03-01 13:56:00",
    });
    shell.answer("get_realtime_today", { orders_today: 7 });
    renderAppAt("/");
    await screen.findByText(/Последняя:/);
    expect(screen.getByText("Старый магазин")).toBeTruthy();
    setSyncStatus("cancelled", "Отменена");
    await refreshRealtime();
    expect(RealtimeStore.snapshot?.orders_today).toBe(7);
    await screen.findByText("Отменена");
    await waitFor(() => expect(shell.listeners("cabinet_wiped")).toBe(1));
    // A live view asked before the wipe answers after it.
    const late = shell.hold("get_realtime_today");
    const refreshing = refreshRealtime();
    await waitFor(() => expect(late.waiting()).toBe(1));
    shell.hold("get_status");
    shell.emit("cabinet_wiped", true);
    await waitFor(() => expect(screen.queryByText(/Последняя:/)).toBeNull());
    expect(screen.queryByText("Отменена")).toBeNull();
    expect(screen.queryByText("Старый магазин")).toBeNull();
    late.release({ orders_today: 7 });
    await refreshing;
    expect(RealtimeStore.snapshot).toBeNull();
  });

  it("toggles the colour scheme and keeps the choice", () => {
    document.documentElement.setAttribute("data-color-scheme", "dark");
    renderAppAt("/settings");
    const toggle = screen.getByLabelText("Переключить тему оформления");
    expect(toggle.getAttribute("title")).toBe("Переключить на светлую тему");
    fireEvent.click(toggle);
    expect(document.documentElement.getAttribute("data-color-scheme")).toBe("light");
    expect(localStorage.getItem("ql:theme")).toBe("light");
    expect(toggle.getAttribute("title")).toBe("Переключить на тёмную тему");
  });
});
