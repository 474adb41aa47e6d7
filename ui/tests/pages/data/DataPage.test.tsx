// The data page: loading for a range, paging, multi-sort, value filters, cell statistics, cell
// formats and the export of the active table.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import DataPage from "../../../src/pages/data/DataPage";
import { tableOf } from "../../../src/pages/data/tables";
import { answerMetricRows } from "../../support/fake_metric_rows";
import { FakeShell, settle } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  answerMetricRows(shell, []);
  for (const command of ["get_campaign_stats", "get_stocks_products", "get_stocks_sizes_offices", "get_analytics"]) shell.answer(command, []);
  shell.answer("export_to_google_sheets", null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const metric = (index: number, fields: Record<string, unknown> = {}) => ({
  date: `2026-01-${String((index % 28) + 1).padStart(2, "0")}`,
  product_id: 1000 + index,
  product_name: `Товар ${index}`,
  metric: "заказы_шт",
  value: index,
  unit: "шт",
  source: "wb",
  ...fields,
});

async function openPage(rows: unknown[] = [], range = { min: "2026-01-01", max: "2026-01-31" }) {
  answerMetricRows(shell, rows as Record<string, unknown>[], rows.length ? range : { min: "", max: "" });
  renderPageAt("/data", DataPage);
  await waitFor(() => expect(screen.queryByText("Загрузка данных...")).toBeNull());
  await settle();
}

const footer = () => screen.getByText(/^Записей:/).textContent;
const header = (label: string) => screen.getByText(new RegExp(`^${label}( [▲▼]\\d?)?$`), { selector: "th span" });
const columnTexts = (index: number) => screen.getAllByRole("row").slice(1).map((row) => row.children[index].textContent);

describe("DataPage", () => {
  it("on an empty vault asks only for the data's dates and shows no data", async () => {
    await openPage();
    expect(shell.callsOf("get_dashboard_frame")).toEqual([{}]);
    expect(shell.count("get_metric_rows_page")).toBe(0);
    expect(shell.count("get_campaign_stats")).toBe(0);
    expect(footer()).toBe("Записей: 0 | Страница 1 / 1");
    expect(screen.getByText('Нет данных. Выполните синхронизацию на странице "Синхронизация".')).toBeTruthy();
    expect(screen.getByLabelText("Дата от")).toHaveProperty("value", "");
  });

  it("fills the dates from the stored range and loads the other tables for it", async () => {
    await openPage([metric(1)]);
    expect(screen.getByLabelText("Дата от")).toHaveProperty("value", "2026-01-01");
    expect(shell.callsOf("get_analytics")).toEqual([{ dateFrom: "2026-01-01", dateTo: "2026-01-31" }]);
    expect(shell.callsOf("get_metric_rows_page")[0]).toMatchObject({ query: { dateFrom: "2026-01-01", dateTo: "2026-01-31" }, limit: 50 });
    fireEvent.input(screen.getByLabelText("Дата от"), { target: { value: "2026-01-10" } });
    fireEvent.click(screen.getByText("Применить"));
    await waitFor(() => expect(shell.count("get_dashboard_frame")).toBe(2));
    await waitFor(() => expect(shell.callsOf("count_metric_rows").at(-1)).toMatchObject({ query: { dateFrom: "2026-01-10", dateTo: "2026-01-31" } }));
    await waitFor(() => expect(shell.callsOf("get_campaign_stats")[1]).toEqual({ dateFrom: "2026-01-10", dateTo: "2026-01-31" }));
  });

  it("pages 120 rows by 50 and shows rows 101 to 120 on page 3", async () => {
    await openPage(Array.from({ length: 120 }, (_, index) => metric(index, { date: "2026-01-05" })));
    expect(footer()).toBe("Записей: 120 | Страница 1 / 3");
    fireEvent.click(screen.getByRole("button", { name: "3" }));
    await waitFor(() => expect(footer()).toBe("Записей: 120 | Страница 3 / 3"));
    const skus = columnTexts(1);
    expect(skus).toHaveLength(20);
    expect([skus[0], skus[19]]).toEqual(["1100", "1119"]);
    expect(screen.getByText("Вперёд »")).toHaveProperty("disabled", true);
  });

  it("reads each metric page by key: after the page before, before the page after, or from the end", async () => {
    await openPage(Array.from({ length: 420 }, (_, index) => metric(index, { date: "2026-01-05" })));
    expect(footer()).toBe("Записей: 420 | Страница 1 / 9");
    const lastRead = () => shell.callsOf("get_metric_rows_page").at(-1);
    fireEvent.click(screen.getByText("Вперёд »"));
    await waitFor(() => expect(footer()).toBe("Записей: 420 | Страница 2 / 9"));
    expect(lastRead()).toMatchObject({ after: { product_id: 1049 }, before: null, fromEnd: false, limit: 50 });
    expect(columnTexts(1)[0]).toBe("1050");
    fireEvent.click(screen.getByRole("button", { name: "9" }));
    await waitFor(() => expect(footer()).toBe("Записей: 420 | Страница 9 / 9"));
    expect(lastRead()).toMatchObject({ after: null, before: null, fromEnd: true, limit: 20 });
    expect([columnTexts(1).length, columnTexts(1)[0]]).toEqual([20, "1400"]);
    fireEvent.click(screen.getByText("« Назад"));
    await waitFor(() => expect(footer()).toBe("Записей: 420 | Страница 8 / 9"));
    expect(lastRead()).toMatchObject({ after: null, before: { product_id: 1400 }, fromEnd: false, limit: 50 });
    expect(columnTexts(1)[0]).toBe("1350");
    expect(shell.callsOf("get_metric_rows_page").every((call) => !("offset" in (call as object)))).toBe(true);
  });

  it("sorts a text column by its values in Russian order, given to the native side as their ranks", async () => {
    await openPage([metric(1, { metric: "drr_к_заказам_pct" }), metric(2, { metric: "выкупы_руб" }), metric(3)]);
    fireEvent.click(header("Метрика"));
    await waitFor(() => expect(columnTexts(3)).toEqual(["выкупы_руб", "заказы_шт", "drr_к_заказам_pct"]));
    expect(shell.callsOf("get_metric_column_values")).toEqual([{ dateFrom: "2026-01-01", dateTo: "2026-01-31", column: "metric" }]);
    expect(shell.callsOf("count_metric_rows").at(-1)).toMatchObject({
      query: { sort: [{ column: "metric", direction: "asc", order: ["выкупы_руб", "заказы_шт", "drr_к_заказам_pct"] }] },
    });
  });

  it("adds a second sort key on Shift-click and marks both", async () => {
    await openPage([metric(1, { value: 5 }), metric(2, { value: 1 }), metric(3, { value: 5, date: "2026-01-01" })]);
    fireEvent.click(header("Значение"));
    fireEvent.click(header("Дата"), { shiftKey: true });
    expect(header("Значение").textContent).toBe("Значение ▲1");
    expect(header("Дата").textContent).toBe("Дата ▲2");
    await waitFor(() => expect(columnTexts(0)).toEqual(["2026-01-03", "2026-01-01", "2026-01-02"]));
  });

  it("offers (пусто) in a value list, keeps only those rows when ticked, and counts the filter", async () => {
    await openPage([metric(1, { source: "" }), metric(2), metric(3)]);
    fireEvent.click(within(header("Источник").parentElement!).getByTitle("Filter"));
    const list = screen.getByRole("dialog", { name: "Фильтр колонки" });
    await waitFor(() => expect(within(list).getAllByRole("checkbox").map((box) => box.parentElement!.textContent)).toEqual(["(пусто)", "wb"]));
    fireEvent.click(within(list).getByLabelText("(пусто)"));
    await waitFor(() => expect(footer()).toBe("Записей: 1 | Страница 1 / 1"));
    expect(screen.getByText("Сбросить (1)")).toBeTruthy();
    fireEvent.click(document.body);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("searches names, metrics and SKU texts", async () => {
    await openPage([metric(1), metric(2, { product_name: "Кепка" }), metric(3)]);
    fireEvent.input(screen.getByPlaceholderText("Название, SKU..."), { target: { value: "КЕП" } });
    await waitFor(() => expect(footer()).toBe("Записей: 1 | Страница 1 / 1"));
    fireEvent.input(screen.getByPlaceholderText("Название, SKU..."), { target: { value: "1003" } });
    await waitFor(() => expect(columnTexts(2)).toEqual(["Товар 3"]));
  });

  it("sums three selected views and counts the cells of a text column", async () => {
    const campaign = (views: number) => ({ date: "2026-01-05", advert_id: views, nm_id: 1, nm_name: `РК ${views}`, views, clicks: 1 });
    await openPage([metric(1)]);
    shell.answer("get_campaign_stats", [campaign(10), campaign(20), campaign(30)]);
    fireEvent.click(screen.getByText("Применить"));
    await waitFor(() => expect(screen.getByRole("tab", { name: "Campaign Stats 3" })).toBeTruthy());
    fireEvent.click(screen.getByRole("tab", { name: "Campaign Stats 3" }));
    const views = screen.getAllByText(/^(10|20|30)$/, { selector: "td" }).filter((cell) => (cell as HTMLTableCellElement).cellIndex === 4);
    fireEvent.click(views[0]);
    fireEvent.click(views[2], { shiftKey: true });
    expect(screen.getByText("Сумма: 60")).toBeTruthy();
    expect(screen.getByText("| Среднее: 20")).toBeTruthy();
    expect(screen.getByText("| Кол-во: 3")).toBeTruthy();
    fireEvent.click(screen.getByText("РК 10"));
    fireEvent.click(screen.getByText("РК 20"), { ctrlKey: true });
    expect(screen.getByText("Выбрано: 2")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Сбросить выделение"));
    expect(screen.queryByText("Выбрано: 2")).toBeNull();
  });

  it("formats values by unit and a missing office count of −1 as —", () => {
    const value = tableOf("normalized_metrics").columns[4].format;
    expect([
      value({ value: 12.345, unit: "%" }),
      value({ value: 1234567.8, unit: "руб" }),
      value({ value: 1234.4, unit: "шт" }),
      value({ value: 1.234, unit: "" }),
    ]).toEqual(["12,3%", "1\u00a0234\u00a0568 ₽", "1\u00a0234", "1,23"]);
    const office = tableOf("stocks_sizes_offices").columns.find((column) => column.field === "stock_count_office")!;
    expect([office.format({ stock_count_office: -1 }), office.format({ stock_count_office: 4 })]).toEqual(["—", "4"]);
    const stock = (field: string) => tableOf("stocks_products").columns.find((column) => column.field === field)!.format;
    expect(stock("days_left")({ orders_per_day: 0, days_left: 5 })).toBe("∞");
    expect(stock("days_left")({ orders_per_day: 2, days_left: 5.4 })).toBe("5");
    expect(stock("supply_plan")({ orders_per_day: 0, supply_plan: 50 })).toBe("—");
  });

  it("exports the active table and shows the outcome", async () => {
    await openPage([metric(1)]);
    fireEvent.click(screen.getByRole("tab", { name: /^Campaign Stats/ }));
    fireEvent.click(screen.getByText("Экспорт в Google Sheets"));
    expect(await screen.findByText('Данные "campaign_stats" экспортированы в Google Sheets')).toBeTruthy();
    expect(shell.callsOf("export_to_google_sheets")).toEqual([{ tabName: "campaign_stats" }]);
    shell.fail("export_to_google_sheets", "Ошибка авторизации: нет аккаунта");
    fireEvent.click(screen.getByText("Экспорт в Google Sheets"));
    expect(await screen.findByText("Ошибка авторизации: нет аккаунта")).toBeTruthy();
  });

  it.each(["get_dashboard_frame", "get_metric_rows_page"])("shows a failed load (%s) in place of the table", async (command) => {
    answerMetricRows(shell, [metric(1)]);
    shell.fail(command, "Ошибка: нет базы");
    renderPageAt("/data", DataPage);
    expect(await screen.findByText("Ошибка: нет базы")).toBeTruthy();
    expect(screen.queryByText(/^Записей:/)).toBeNull();
  });
});
