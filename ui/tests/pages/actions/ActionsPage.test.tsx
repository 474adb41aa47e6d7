// The actions page: its loads, reminders, status changes, the kanban drag, the editor and the
// before/after impact of a completed action.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import ActionsPage from "../../../src/pages/actions/ActionsPage";
import { impactChange, impactPeriods, impactRows } from "../../../src/pages/actions/impact";
import { dueReminders } from "../../../src/pages/actions/reminders";
import { addDays, localDate } from "../../../src/shared/dates";
import { chartEventTypeColour, chartEventTypeLabel, type ChartEvent } from "../../../src/shared/chartEventTypes";
import { utcToday } from "../../../src/shared/dates";
import { FakeShell, settle } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";

// jsdom has no pointer events; the board reads only what a mouse event carries.
if (typeof window.PointerEvent === "undefined") {
  (window as unknown as { PointerEvent: typeof MouseEvent }).PointerEvent = class PointerEvent extends MouseEvent {};
}

let shell: FakeShell;
const today = utcToday();
beforeEach(() => {
  shell = new FakeShell();
  shell.answer("get_unique_skus", [{ nm_id: 101, name: "Очень длинное название футболки" }]);
  shell.answer("get_campaign_ids", [3, 9]);
  shell.answer("update_chart_event", null);
  shell.answer("save_chart_event", 7);
  shell.answer("delete_chart_event", null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

let nextId = 1;
function action(fields: Partial<ChartEvent> = {}): ChartEvent {
  return {
    id: nextId++,
    date: "2026-01-10",
    event_type: "price_change",
    description: "Снизили цену",
    status: "planned",
    planned_date: null,
    executed_date: null,
    sku_ids: [],
    campaign_ids: [],
    created_at: "2026-01-10T00:00:00Z",
    ...fields,
  };
}

/** The update the page sent, in the command's own keys. */
const fullUpdate = (event: ChartEvent, changes: Record<string, unknown>) => ({
  id: event.id,
  date: event.date,
  eventType: event.event_type,
  description: event.description,
  status: event.status,
  plannedDate: event.planned_date,
  executedDate: event.executed_date,
  skuIds: event.sku_ids,
  campaignIds: event.campaign_ids,
  ...changes,
});

async function openPage(events: ChartEvent[]) {
  shell.answer("get_chart_events", events);
  renderPageAt("/actions", ActionsPage);
  await settle();
}

const card = (id: number) => document.querySelector(`article[data-id="${id}"]`) as HTMLElement;
const column = (status: string) => document.querySelector(`section[data-status="${status}"]`) as HTMLElement;

describe("reminders and impact rules", () => {
  it("lists planned and running actions up to today, oldest first, never a completed one", () => {
    const due = dueReminders(
      [
        action({ id: 1, planned_date: today }),
        action({ id: 2, planned_date: addDays(today, -1), status: "in_progress" }),
        action({ id: 3, planned_date: addDays(today, 1) }),
        action({ id: 4, planned_date: addDays(today, -3), status: "completed" }),
      ],
      today,
    );
    expect(due.map((event) => event.id)).toEqual([2, 1]);
  });

  it("compares the seven days before and after, by the totals of each week", () => {
    const event = action({ status: "completed", executed_date: "2026-03-01", sku_ids: [1, 2] });
    expect(impactPeriods(event)).toEqual({ before: { from: "2026-02-22", to: "2026-02-28" }, after: { from: "2026-03-02", to: "2026-03-08" } });
    const [, orders] = impactRows({ заказы_шт: 5, выкупы_руб: 7 }, { заказы_шт: 10 });
    expect(orders).toEqual({ key: "заказы_шт", label: "Заказы", before: 5, after: 10 });
    expect(impactRows({}, null)[0]).toEqual({ key: "выкупы_руб", label: "Выручка", before: 0, after: null });
  });

  it.each([
    [0, 10, "+100,0% ▲", "#22c55e"],
    [0, 0, "0,0%", null],
    [-20, -10, "+50,0% ▲", "#22c55e"],
    [40, 30, "-25,0% ▼", "#ef4444"],
  ])("a change from %i to %i reads %s", (before, after, text, colour) => expect(impactChange(before, after)).toEqual({ text, colour }));

  it("labels an unknown type by its key in grey", () => {
    expect([chartEventTypeLabel("foo"), chartEventTypeColour("foo")]).toEqual(["foo", "#6b7280"]);
    expect([chartEventTypeLabel("task"), chartEventTypeColour("task")]).toEqual(["Задача", "#a855f7"]);
  });
});

describe("ActionsPage", () => {
  it("loads the actions, the SKUs and the campaign ids of the last 90 days, and opens on the board", async () => {
    await openPage([action({ event_type: "foo" })]);
    expect(shell.callsOf("get_campaign_ids")).toEqual([{ dateFrom: addDays(today, -90), dateTo: today }]);
    expect(shell.count("get_campaign_stats")).toBe(0);
    expect(shell.count("get_unique_skus")).toBe(1);
    expect([...document.querySelectorAll("section[data-status] header")].map((header) => header.textContent)).toEqual([
      "Запланировано 1",
      "В работе 0",
      "Выполнено 0",
      "Отменено 0",
    ]);
    const dot = card(nextId - 1).querySelector("span") as HTMLElement;
    expect(dot.style.background).toBe("rgb(107, 114, 128)");
    expect(within(card(nextId - 1)).getByText("foo")).toBeTruthy();
  });

  it("marks only the overdue reminder, and postpones, completes and cancels with the whole action", async () => {
    const dueToday = action({ planned_date: today, description: "Сегодня", sku_ids: [101], campaign_ids: [3] });
    const overdue = action({ planned_date: addDays(today, -1), description: "Вчера" });
    await openPage([dueToday, overdue]);
    expect(screen.getByText("Напоминания (2)")).toBeTruthy();
    const line = (event: ChartEvent) => document.querySelector(`div[data-id="${event.id}"]`) as HTMLElement;
    expect(within(line(dueToday)).queryByText("просрочено")).toBeNull();
    expect(within(line(overdue)).getByText("просрочено")).toBeTruthy();
    fireEvent.click(within(line(dueToday)).getByText("+1 день"));
    fireEvent.click(within(line(overdue)).getByText("Выполнено"));
    fireEvent.click(within(line(overdue)).getByText("Отмена"));
    await waitFor(() => expect(shell.count("update_chart_event")).toBe(3));
    expect(shell.callsOf("update_chart_event")).toEqual([
      fullUpdate(dueToday, { plannedDate: addDays(today, 1) }),
      fullUpdate(overdue, { status: "completed", executedDate: today }),
      fullUpdate(overdue, { status: "cancelled" }),
    ]);
    await waitFor(() => expect(shell.count("get_chart_events")).toBe(4));
  });

  it("opens the editor for a press that moves less than 5 px, and moves a dragged card to the column under the pointer", async () => {
    const planned = action();
    await openPage([planned]);
    fireEvent.pointerDown(card(planned.id), { button: 0, clientX: 100, clientY: 100 });
    fireEvent.pointerMove(document, { clientX: 102, clientY: 102 });
    fireEvent.pointerUp(document, { clientX: 102, clientY: 102 });
    expect(screen.getByRole("dialog", { name: "Редактировать" })).toBeTruthy();
    fireEvent.click(within(screen.getByRole("dialog")).getByText("×"));
    vi.spyOn(column("in_progress"), "getBoundingClientRect").mockReturnValue(new DOMRect(300, 0, 200, 500));
    fireEvent.pointerDown(card(planned.id), { button: 0, clientX: 100, clientY: 100 });
    fireEvent.pointerMove(document, { clientX: 350, clientY: 120 });
    expect(within(column("in_progress")).getByText("Перетащите сюда")).toBeTruthy();
    fireEvent.pointerUp(document, { clientX: 350, clientY: 120 });
    await waitFor(() => expect(shell.callsOf("update_chart_event")).toEqual([fullUpdate(planned, { status: "in_progress" })]));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("creates an action through the editor and reloads; a failed save keeps the editor open", async () => {
    await openPage([]);
    fireEvent.click(screen.getByText("+ Действие"));
    const editor = screen.getByRole("dialog", { name: "Новое действие" });
    expect(within(editor).getByText("Очень длинное назван... (101)")).toBeTruthy();
    expect(within(editor).getByText("Кампания 3")).toBeTruthy();
    fireEvent.input(within(editor).getByPlaceholderText("Описание действия..."), { target: { value: "Запуск" } });
    fireEvent.click(within(editor).getByLabelText(/Очень длинное/));
    shell.fail("save_chart_event", "Ошибка: db");
    fireEvent.click(within(editor).getByText("Создать"));
    await waitFor(() => expect(shell.count("save_chart_event")).toBe(1));
    await settle();
    expect(screen.getByRole("dialog")).toBeTruthy();
    shell.answer("save_chart_event", 7);
    fireEvent.keyDown(within(editor).getByPlaceholderText("Описание действия..."), { key: "Enter" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shell.callsOf("save_chart_event")[1]).toEqual({
      date: today,
      eventType: "task",
      description: "Запуск",
      status: "planned",
      plannedDate: today,
      executedDate: null,
      skuIds: [101],
      campaignIds: [],
    });
    expect(shell.count("get_chart_events")).toBe(2);
  });

  it("saves an edited running action in plan mode as planned, and a fact as completed on its date", async () => {
    const running = action({ status: "in_progress", planned_date: "2026-01-12" });
    await openPage([running]);
    fireEvent.click(screen.getByText("Список"));
    fireEvent.click(screen.getByTitle("Редактировать"));
    fireEvent.click(screen.getByText("Сохранить"));
    await waitFor(() => expect(shell.count("update_chart_event")).toBe(1));
    expect(shell.callsOf("update_chart_event")[0]).toEqual(fullUpdate(running, { status: "planned" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.click(screen.getByTitle("Редактировать"));
    fireEvent.click(screen.getByLabelText("Факт (уже произошло)"));
    fireEvent.click(screen.getByText("Сохранить"));
    await waitFor(() => expect(shell.count("update_chart_event")).toBe(2));
    expect(shell.callsOf("update_chart_event")[1]).toEqual(
      fullUpdate(running, { status: "completed", plannedDate: null, executedDate: running.date }),
    );
  });

  it("lists, filters, changes a status and deletes without asking", async () => {
    const confirm = vi.spyOn(window, "confirm");
    const first = action({ description: "Акция", sku_ids: [101, 102] });
    const second = action({ event_type: "task", description: "" });
    await openPage([first, second]);
    fireEvent.click(screen.getByText("Список"));
    expect(screen.getByText("2 SKU").getAttribute("title")).toBe("101, 102");
    expect(screen.getByText("все")).toBeTruthy();
    fireEvent.input(screen.getByPlaceholderText("Поиск по дате, типу, описанию, артикулу..."), { target: { value: "задач" } });
    expect(screen.getAllByRole("row")).toHaveLength(2);
    fireEvent.input(screen.getByPlaceholderText("Поиск по дате, типу, описанию, артикулу..."), { target: { value: "" } });
    fireEvent.change(screen.getAllByLabelText("Статус действия")[0], { target: { value: "completed" } });
    await waitFor(() => expect(shell.callsOf("update_chart_event")).toEqual([fullUpdate(first, { status: "completed", executedDate: today })]));
    fireEvent.click(screen.getAllByTitle("Удалить")[1]);
    await waitFor(() => expect(shell.callsOf("delete_chart_event")).toEqual([{ id: second.id }]));
    expect(confirm).not.toHaveBeenCalled();
    fireEvent.change(screen.getByLabelText("Статус"), { target: { value: "cancelled" } });
    expect(screen.getByText("Нет действий")).toBeTruthy();
  });

  it("shows the impact of a completed action over the two weeks", async () => {
    const done = action({ status: "completed", executed_date: "2026-03-01", sku_ids: [101], description: "Новая цена" });
    shell.sequence("get_metric_totals", [{ заказы_шт: 0 }, { заказы_шт: 10, выкупы_руб: 1500 }]);
    await openPage([done]);
    fireEvent.click(screen.getByText("Список"));
    fireEvent.click(screen.getByTitle("Аналитика до/после"));
    expect(await screen.findAllByText("+100,0% ▲")).toHaveLength(2);
    const metrics = ["выкупы_руб", "заказы_шт", "чистая_прибыль_руб", "затраты_рекламу_руб", "выкупы_шт"];
    expect(shell.callsOf("get_metric_totals")).toEqual([
      { dateFrom: "2026-02-22", dateTo: "2026-02-28", productIds: [101], metrics },
      { dateFrom: "2026-03-02", dateTo: "2026-03-08", productIds: [101], metrics },
    ]);
    expect(screen.getByText("Влияние: Изменение цены (2026-03-01) — Новая цена")).toBeTruthy();
    expect(screen.getByText(/^7 дней до/).textContent).toBe("7 дней до (02-22 — 02-28) \u00a0vs\u00a0 7 дней после (03-02 — 03-08) | SKU: 101");
    expect(screen.getByText("1 500 ₽")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Аналитика до/после"));
    expect(screen.queryByText(/^Влияние:/)).toBeNull();
  });

  it("shows no data yet, not a fall to zero, while the week after the action has not passed", async () => {
    const yesterday = addDays(localDate(), -1);
    const done = action({ status: "completed", executed_date: yesterday, sku_ids: [] });
    shell.answer("get_metric_totals", { заказы_шт: 700 });
    await openPage([done]);
    fireEvent.click(screen.getByText("Список"));
    fireEvent.click(screen.getByTitle("Аналитика до/после"));
    const orders = (await screen.findByText("Заказы")).closest("tr")!;
    expect([...orders.querySelectorAll("td")].map((cell) => cell.textContent)).toEqual(["Заказы", "700", "—", "—"]);
    expect(screen.queryByText(/▼/)).toBeNull();
    expect(shell.callsOf("get_metric_totals")).toMatchObject([{ dateFrom: addDays(yesterday, -7), dateTo: addDays(yesterday, -1), productIds: [] }]);
    expect(screen.getByText(`Нет данных «после»: 7 дней после действия закончатся ${addDays(yesterday, 7).slice(5)}.`)).toBeTruthy();
  });
});
