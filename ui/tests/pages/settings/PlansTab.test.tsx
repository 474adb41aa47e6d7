// The plan tab: its form, import, template and table.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { planValues } from "../../../src/pages/settings/PlansTab";
import type { FakeShell } from "../../support/fake_shell";
import { answerPlans, chooseFile, openSettingsTab, productTabsShell, sentWorkbook, SKUS, workbookFile } from "./support";

let shell: FakeShell;

beforeEach(() => {
  shell = productTabsShell(SKUS);
  shell.answer("save_template_file", "/home/user/Downloads/t.xlsx");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("PlansTab", () => {
  it("builds a template of 4 days × 2 SKUs × 3 metrics in the order dates, SKUs, metrics", async () => {
    await openSettingsTab("Планы");
    fireEvent.click(screen.getByText("Получить шаблон"));
    const dialog = screen.getByRole("dialog", { name: "Скачать шаблон" });
    fireEvent.input(within(dialog).getByLabelText("Дата от"), { target: { value: "2026-01-30" } });
    fireEvent.input(within(dialog).getByLabelText("Дата до"), { target: { value: "2026-02-02" } });
    fireEvent.click(within(dialog).getByText("Все товары"));
    fireEvent.click(within(dialog).getByLabelText("Кепка (103)"));
    fireEvent.click(within(dialog).getByText("Все метрики"));
    for (const label of ["Прибыль (руб)", "Выкупы (шт)", "Рентабельность (%)"]) fireEvent.click(within(dialog).getByLabelText(label));
    fireEvent.click(within(dialog).getByRole("button", { name: "Скачать шаблон" }));
    await waitFor(() => expect(shell.count("save_template_file")).toBe(1));
    const sent = sentWorkbook(shell.callsOf("save_template_file")[0]);
    expect(sent.filename).toBe("plans_template.xlsx");
    expect(sent.sheetNames).toEqual(["Plans"]);
    expect(sent.widths).toEqual([12, 14, 30, 20, 12]);
    expect(sent.lines[0]).toEqual(["date", "product_id", "product_name", "plan_metric", "value"]);
    expect(sent.lines).toHaveLength(25);
    expect(sent.lines.slice(1, 5)).toEqual([
      ["2026-01-30", 101, "Футболка", "plan_units", 0],
      ["2026-01-30", 101, "Футболка", "plan_revenue", 0],
      ["2026-01-30", 101, "Футболка", "plan_ad_spend", 0],
      ["2026-01-30", 102, "Шорты", "plan_units", 0],
    ]);
    expect(sent.lines[24]).toEqual(["2026-02-02", 102, "Шорты", "plan_ad_spend", 0]);
  });

  it("refuses a template without SKUs", async () => {
    shell.answer("get_unique_skus", []);
    await openSettingsTab("Планы");
    fireEvent.click(screen.getByText("Получить шаблон"));
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Скачать шаблон" }));
    expect(await screen.findByText("Выберите хотя бы один товар для шаблона")).toBeTruthy();
    expect(shell.count("save_template_file")).toBe(0);
  });

  it("previews 10 of 12 rows and reports the 2 without a metric", async () => {
    shell.answer("bulk_import_plans", 10);
    await openSettingsTab("Планы");
    const lines = Array.from({ length: 12 }, (_, index) => ["2026-01-30", 100 + index, index < 2 ? "" : "plan_units", index]);
    chooseFile(workbookFile("plans.xlsx", [["date", "product_id", "plan_metric", "value"], ...lines]));
    expect(await screen.findByText("Пропущено 2 строки без обязательных полей")).toBeTruthy();
    expect(screen.getByText("Предпросмотр: 10 записей из «plans.xlsx»")).toBeTruthy();
    fireEvent.click(screen.getByText("Импортировать 10 записей"));
    await waitFor(() => expect(shell.count("bulk_import_plans")).toBe(1));
    expect((shell.callsOf("bulk_import_plans")[0] as { plansJson: unknown[] }).plansJson[0]).toEqual({
      date: "2026-01-30",
      product_id: 102,
      plan_metric: "plan_units",
      value: 2,
    });
  });

  it.each([
    [1, "1 плановое значение"],
    [3, "3 плановых значения"],
    [10, "10 плановых значений"],
    [21, "21 плановое значение"],
  ])("counts %s plan values as «%s»", (count, text) => expect(planValues(count)).toBe(text));

  it("shows a refused plan import's error once, without its prefix doubled", async () => {
    shell.fail("bulk_import_plans", "Ошибка импорта: database is locked");
    await openSettingsTab("Планы");
    chooseFile(workbookFile("plans.xlsx", [["date", "product_id", "plan_metric", "value"], ["2026-01-30", 101, "plan_units", 3]]));
    fireEvent.click(await screen.findByText("Импортировать 1 запись"));
    expect(await screen.findByText("Ошибка импорта: database is locked")).toBeTruthy();
    expect(screen.queryByText(/Ошибка импорта: Ошибка импорта/)).toBeNull();
  });

  it("names the malformed lines apart from the rows without a required value", async () => {
    await openSettingsTab("Планы");
    const file = "date;product_id;plan_metric;value\n2026-01-30;123 456 789;plan_units;5\n2026-01-30;350,5;plan_units;5\n2026-01-30;7;;5\n";
    chooseFile(new File([file], "plans.csv"));
    expect(await screen.findByText("Пропущено 1 строка без обязательных полей")).toBeTruthy();
    expect(screen.getByText("Строка 3: неверный номер в product_id '350,5'")).toBeTruthy();
    expect(screen.getByText("Предпросмотр: 1 запись из «plans.csv»")).toBeTruthy();
    expect(screen.getByText("123456789")).toBeTruthy();
    fireEvent.click(screen.getByText("Отмена"));
    expect(screen.queryByTestId("refused-lines")).toBeNull();
  });

  it("names a refused plan row by its line below a blank first line, and counts no blank line as skipped", async () => {
    await openSettingsTab("Планы");
    chooseFile(new File(["\ndate;product_id;plan_metric;value\n\n2026-01-30;5;plan_units;1a2\n;;;\n2026-01-30;7;plan_units;350,5\n"], "plans.csv"));
    expect(await screen.findByText("Предпросмотр: 1 запись из «plans.csv»")).toBeTruthy();
    expect(within(screen.getByTestId("refused-lines")).getByText("Строка 4: неверное число в value '1a2'")).toBeTruthy();
    expect(screen.queryByText(/Пропущено/)).toBeNull();
  });

  it("reports a file without one valid row", async () => {
    await openSettingsTab("Планы");
    chooseFile(workbookFile("plans.xlsx", [["date", "product_id"], ["2026-01-30", 1]]));
    expect(await screen.findByText("Файл не содержит валидных данных. Ожидаемые колонки: date, product_id, plan_metric, value")).toBeTruthy();
  });

  it("names an unknown SKU, filters the table and asks with the metric key", async () => {
    answerPlans(shell, [
      { id: 1, date: "2026-02-01", product_id: 101, plan_metric: "plan_units", value: 5 },
      { id: 2, date: "2026-01-01", product_id: 999, plan_metric: "plan_orders", value: 7 },
    ]);
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await openSettingsTab("Планы");
    expect(screen.getByText("SKU 999 (999)")).toBeTruthy();
    fireEvent.input(screen.getByTitle("Дата от"), { target: { value: "2026-01-15" } });
    await waitFor(() => expect(screen.queryByText("SKU 999 (999)")).toBeNull());
    fireEvent.click(screen.getByText("Уд."));
    expect(confirm).toHaveBeenCalledWith("Удалить план plan_units для SKU 101 на 2026-02-01?");
    fireEvent.input(screen.getByPlaceholderText("Поиск по артикулу..."), { target: { value: " 5 " } });
    expect(await screen.findByText("Нет результатов по фильтру.")).toBeTruthy();
    expect((shell.callsOf("get_plan_values_page").at(-1) as { query: unknown }).query).toEqual({
      search: "5", date_from: "2026-01-15", date_to: "", limit: 50, after: null,
    });
  });

  it("tells an empty table from a filter that keeps nothing", async () => {
    await openSettingsTab("Планы");
    expect(screen.getByText("Нет плановых значений.")).toBeTruthy();
  });

  it("draws 50 plans a page and reads the next after the last row shown", async () => {
    const plans = Array.from({ length: 120 }, (_, i) => ({ id: i + 1, date: `2026-01-${String(1 + (i % 28)).padStart(2, "0")}`, product_id: 101 + (i % 3), plan_metric: "plan_units", value: i }));
    answerPlans(shell, plans);
    await openSettingsTab("Планы");
    expect(document.querySelectorAll("tbody tr")).toHaveLength(50);
    expect(screen.getByText("Страница 1 / 3")).toBeTruthy();
    const last = Array.from(document.querySelectorAll("tbody tr")).at(-1)!.querySelector("td")!.textContent;
    fireEvent.click(screen.getByText("Вперёд »"));
    await waitFor(() => expect(screen.getByText("Страница 2 / 3")).toBeTruthy());
    const asked = (shell.callsOf("get_plan_values_page").at(-1) as { query: { after: { date: string } } }).query.after;
    expect(asked.date).toBe(last);
    fireEvent.click(screen.getByText("Вперёд »"));
    await waitFor(() => expect(document.querySelectorAll("tbody tr")).toHaveLength(20));
  });
});
