// The cost-price and plan tabs: their forms, imports, templates and the supplies list.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { importCostPrices, importPlans } from "../../../src/pages/settings/imports";
import { planTemplate } from "../../../src/pages/settings/templates";
import type { SheetRow } from "../../../src/shared/sheet";
import { utcToday } from "../../../src/shared/dates";
import type { FakeShell } from "../../support/fake_shell";
import { chooseFile, openSettingsTab, productTabsShell, sentWorkbook, workbookFile } from "./support";

let shell: FakeShell;
const SKUS = [
  { nm_id: 101, name: "Футболка" },
  { nm_id: 102, name: "Шорты" },
  { nm_id: 103, name: "Кепка" },
];
beforeEach(() => {
  shell = productTabsShell(SKUS);
  shell.answer("save_template_file", "/home/user/Downloads/t.xlsx");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const row = (fields: Record<string, unknown>) => Object.assign(Object.create(null), fields) as SheetRow;

describe("reading import rows", () => {
  it.each([
    ["a whole row", { nm_id: 5, cost_price: 350, date: "2026-01-30", product_name: "A", wb_supply_id: "77" }, { nm_id: 5, value: 350, wb_supply_id: 77, date: "2026-01-30" }],
    ["a text batch that is no number", { nm_id: "5", cost_price: "12.5", wb_supply_id: "abc" }, null],
    ["a fractional SKU", { nm_id: 5.5, cost_price: 1 }, null],
    ["a fractional batch", { nm_id: 5, cost_price: 1, wb_supply_id: "7.5" }, null],
    ["a cost of 0", { nm_id: 5, cost_price: 0 }, null],
    ["an empty cost", { nm_id: 5 }, null],
    ["a cost that is no number", { nm_id: 5, cost_price: "дорого" }, null],
  ])("cost price: %s", (_name, cells, expected) => {
    const { rows, skipped } = importCostPrices([row(cells)]);
    if (expected === null) expect({ rows, skipped }).toEqual({ rows: [], skipped: 1 });
    else expect(rows[0]).toMatchObject({ ...expected, attribute_key: "cost_price", unit: "руб", description: "" });
  });

  it.each([
    ["a leading-digit product id", { date: "2026-01-30", product_id: "12abc", plan_metric: "plan_orders", value: "5" }, null],
    ["an empty value", { date: "2026-01-30", product_id: 12, plan_metric: "plan_units" }, { value: 0 }],
    ["a fractional product id", { date: "2026-01-30", product_id: "1.5", plan_metric: "plan_units", value: 1 }, null],
    ["no metric", { date: "2026-01-30", product_id: 12, value: 1 }, null],
    ["no date", { product_id: 12, plan_metric: "plan_units", value: 1 }, null],
    ["a value that is no number", { date: "2026-01-30", product_id: 12, plan_metric: "plan_units", value: "много" }, null],
  ])("plan: %s", (_name, cells, expected) => {
    const { rows, skipped } = importPlans([row(cells)]);
    if (expected === null) expect({ rows, skipped }).toEqual({ rows: [], skipped: 1 });
    else expect(rows[0]).toMatchObject(expected);
  });
});

describe("plan templates", () => {
  it.each([
    ["without dates, one dateless row per SKU and metric", "", "2026-01-02", [["", 101, "Футболка", "plan_units", 0], ["", 101, "Футболка", "plan_profit", 0]]],
    ["with the start after the end, the header only", "2026-01-03", "2026-01-02", []],
  ])("%s", (_name, from, to, rows) => expect(planTemplate(SKUS, [101], ["plan_units", "plan_profit"], from, to).rows).toEqual(rows));
});

describe("CostPricesTab", () => {
  it("asks for a SKU first, and saves without a batch as null", async () => {
    await openSettingsTab("Атрибуты товаров");
    fireEvent.click(screen.getByText("Сохранить"));
    expect(await screen.findByText("Выберите товар (SKU)")).toBeTruthy();
    expect(shell.count("save_product_attribute")).toBe(0);
    const [skuSelect] = screen.getAllByRole("combobox");
    fireEvent.change(skuSelect, { target: { value: "102" } });
    fireEvent.input(screen.getByPlaceholderText("350"), { target: { value: "410.5" } });
    fireEvent.click(screen.getByText("Сохранить"));
    await waitFor(() =>
      expect(shell.callsOf("save_product_attribute")).toEqual([
        { nmId: 102, productName: "Шорты", attributeKey: "cost_price", value: 410.5, unit: "руб", description: "", date: utcToday(), wbSupplyId: null },
      ]),
    );
    expect(await screen.findByText("Себестоимость сохранена")).toBeTruthy();
  });

  it("previews 10 of 25 valid rows, skips the worthless ones, and imports all 25", async () => {
    shell.answer("bulk_import_product_attributes", 25);
    await openSettingsTab("Атрибуты товаров");
    const lines = Array.from({ length: 25 }, (_, index) => [1000 + index, `Товар ${index}`, "2026-01-30", 100 + index]);
    chooseFile(workbookFile("prices.xlsx", [["nm_id", "product_name", "date", "cost_price"], ...lines, [2000, "Ноль", "", 0], [2001, "Пусто", "", null]]));
    expect(await screen.findByText("Найдено 25 записей")).toBeTruthy();
    expect(screen.getByText("Предпросмотр: prices.xlsx")).toBeTruthy();
    expect(screen.getByText("...ещё 15 записей")).toBeTruthy();
    fireEvent.click(screen.getByText("Импортировать 25 записей"));
    await waitFor(() => expect(shell.count("bulk_import_product_attributes")).toBe(1));
    const [{ attrsJson }] = shell.callsOf("bulk_import_product_attributes") as { attrsJson: { attribute_key: string; unit: string }[] }[];
    expect(attrsJson).toHaveLength(25);
    expect(attrsJson.every((sent) => sent.attribute_key === "cost_price" && sent.unit === "руб")).toBe(true);
    expect(await screen.findByText("Импортировано 25 записей себестоимости")).toBeTruthy();
    expect(screen.queryByText("Найдено 25 записей")).toBeNull();
  });

  it("shows a refused import's error once, without its prefix doubled", async () => {
    shell.fail("bulk_import_product_attributes", "Ошибка импорта: database is locked");
    await openSettingsTab("Атрибуты товаров");
    chooseFile(workbookFile("prices.xlsx", [["nm_id", "product_name", "date", "cost_price"], [1000, "Товар", "2026-01-30", 100]]));
    fireEvent.click(await screen.findByText("Импортировать 1 записей"));
    expect(await screen.findByText("Ошибка импорта: database is locked")).toBeTruthy();
    expect(screen.queryByText(/Ошибка импорта: Ошибка импорта/)).toBeNull();
  });

  it("shows the format error for a file without one valid row, and clears it for an unreadable file", async () => {
    await openSettingsTab("Атрибуты товаров");
    chooseFile(workbookFile("bad.xlsx", [["nm_id", "cost_price"], [0, 5], [7, 0]]));
    expect(await screen.findByText("Файл не содержит корректных данных. Проверьте формат: nm_id, product_name, date, cost_price")).toBeTruthy();
    chooseFile(new File(["x"], "notes.txt"));
    expect(await screen.findByText("Неподдерживаемый формат: .txt")).toBeTruthy();
    expect(screen.queryByText(/Файл не содержит корректных данных/)).toBeNull();
  });

  it("names the lines of malformed cells beside the preview and imports only the whole rows", async () => {
    shell.answer("bulk_import_product_attributes", 1);
    await openSettingsTab("Атрибуты товаров");
    chooseFile(new File(['nm_id;cost_price;wb_supply_id\n101;"1 500,50";12 345\n102;1a2;\n103;350;350,5\n'], "prices.csv"));
    expect(await screen.findByText("Найдено 1 записей")).toBeTruthy();
    const refused = screen.getByTestId("refused-lines");
    expect(within(refused).getByText("⚠ Строк с неверными значениями: 2 (не будут импортированы)")).toBeTruthy();
    expect(within(refused).getByText("Строка 3: неверное число в cost_price '1a2'")).toBeTruthy();
    expect(within(refused).getByText("Строка 4: неверный номер в wb_supply_id '350,5'")).toBeTruthy();
    fireEvent.click(screen.getByText("Импортировать 1 записей"));
    await waitFor(() => expect(shell.count("bulk_import_product_attributes")).toBe(1));
    const [{ attrsJson }] = shell.callsOf("bulk_import_product_attributes") as { attrsJson: { nm_id: number; value: number; wb_supply_id: number | null }[] }[];
    expect(attrsJson.map((sent) => [sent.nm_id, sent.value, sent.wb_supply_id])).toEqual([[101, 1500.5, 12345]]);
    expect(await screen.findByText("Импортировано 1 записей себестоимости")).toBeTruthy();
    expect(screen.queryByTestId("refused-lines")).toBeNull();
  });

  it("names a refused row by its line in the file, blank lines and lines above the header counted", async () => {
    await openSettingsTab("Атрибуты товаров");
    chooseFile(new File(["\nnm_id;cost_price\n\n5;1a2\n;\n6;-3000,50\n7;350\n"], "prices.csv"));
    expect(await screen.findByText("Найдено 1 записей")).toBeTruthy();
    const refused = screen.getByTestId("refused-lines");
    expect([...refused.querySelectorAll("div")].map((line) => line.textContent)).toEqual([
      "Строка 4: неверное число в cost_price '1a2'",
      "Строка 6: число меньше нуля в cost_price '-3000,50'",
    ]);
  });

  it("names the malformed lines with the format error when no row is whole", async () => {
    await openSettingsTab("Атрибуты товаров");
    chooseFile(new File(["nm_id;cost_price\n101;2024-03-05\n"], "prices.csv"));
    expect(await screen.findByText("Файл не содержит корректных данных. Проверьте формат: nm_id, product_name, date, cost_price")).toBeTruthy();
    expect(screen.getByText("Строка 2: неверное число в cost_price '2024-03-05'")).toBeTruthy();
  });

  it("asks before deleting everything", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await openSettingsTab("Атрибуты товаров");
    fireEvent.click(screen.getByText("Удалить все"));
    expect(confirm).toHaveBeenCalledWith("Удалить ВСЕ данные себестоимости? Это действие нельзя отменить.");
    expect(shell.count("clear_all_product_attributes")).toBe(0);
  });

  it("saves the template of three SKUs and opens it from the success dialog", async () => {
    shell.answer("open_file_in_system", null);
    await openSettingsTab("Атрибуты товаров");
    fireEvent.click(screen.getByText("Получить шаблон"));
    const dialog = screen.getByRole("dialog", { name: "Скачать шаблон" });
    fireEvent.input(within(dialog).getByLabelText("Дата"), { target: { value: "2026-02-01" } });
    expect(within(dialog).getByText("Все товары")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Скачать шаблон" }));
    await waitFor(() => expect(shell.count("save_template_file")).toBe(1));
    expect(sentWorkbook(shell.callsOf("save_template_file")[0])).toEqual({
      filename: "шаблон_себестоимость_2026-02-01.xlsx",
      sheetNames: ["Себестоимость"],
      lines: [
        ["nm_id", "product_name", "date", "cost_price", "wb_supply_id"],
        [101, "Футболка", "2026-02-01", null, null],
        [102, "Шорты", "2026-02-01", null, null],
        [103, "Кепка", "2026-02-01", null, null],
      ],
      widths: [12, 30, 12, 14, 14],
    });
    const saved = await screen.findByRole("dialog", { name: "Шаблон сохранён" });
    expect(within(saved).getByText("/home/user/Downloads/t.xlsx")).toBeTruthy();
    fireEvent.click(within(saved).getByText("Открыть шаблон"));
    await waitFor(() => expect(shell.callsOf("open_file_in_system")).toEqual([{ path: "/home/user/Downloads/t.xlsx" }]));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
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
    expect(await screen.findByText("Пропущено 2 строк без обязательных полей")).toBeTruthy();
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

  it("shows a refused plan import's error once, without its prefix doubled", async () => {
    shell.fail("bulk_import_plans", "Ошибка импорта: database is locked");
    await openSettingsTab("Планы");
    chooseFile(workbookFile("plans.xlsx", [["date", "product_id", "plan_metric", "value"], ["2026-01-30", 101, "plan_units", 3]]));
    fireEvent.click(await screen.findByText("Импортировать 1 записей"));
    expect(await screen.findByText("Ошибка импорта: database is locked")).toBeTruthy();
    expect(screen.queryByText(/Ошибка импорта: Ошибка импорта/)).toBeNull();
  });

  it("names the malformed lines apart from the rows without a required value", async () => {
    await openSettingsTab("Планы");
    const file = "date;product_id;plan_metric;value\n2026-01-30;123 456 789;plan_units;5\n2026-01-30;350,5;plan_units;5\n2026-01-30;7;;5\n";
    chooseFile(new File([file], "plans.csv"));
    expect(await screen.findByText("Пропущено 1 строк без обязательных полей")).toBeTruthy();
    expect(screen.getByText("Строка 3: неверный номер в product_id '350,5'")).toBeTruthy();
    expect(screen.getByText("Предпросмотр: 1 записей из «plans.csv»")).toBeTruthy();
    expect(screen.getByText("123456789")).toBeTruthy();
    fireEvent.click(screen.getByText("Отмена"));
    expect(screen.queryByTestId("refused-lines")).toBeNull();
  });

  it("names a refused plan row by its line below a blank first line, and counts no blank line as skipped", async () => {
    await openSettingsTab("Планы");
    chooseFile(new File(["\ndate;product_id;plan_metric;value\n\n2026-01-30;5;plan_units;1a2\n;;;\n2026-01-30;7;plan_units;350,5\n"], "plans.csv"));
    expect(await screen.findByText("Предпросмотр: 1 записей из «plans.csv»")).toBeTruthy();
    expect(within(screen.getByTestId("refused-lines")).getByText("Строка 4: неверное число в value '1a2'")).toBeTruthy();
    expect(screen.queryByText(/Пропущено/)).toBeNull();
  });

  it("reports a file without one valid row", async () => {
    await openSettingsTab("Планы");
    chooseFile(workbookFile("plans.xlsx", [["date", "product_id"], ["2026-01-30", 1]]));
    expect(await screen.findByText("Файл не содержит валидных данных. Ожидаемые колонки: date, product_id, plan_metric, value")).toBeTruthy();
  });

  it("names an unknown SKU, filters the table and asks with the metric key", async () => {
    shell.answer("get_plan_values", [
      { id: 1, date: "2026-02-01", product_id: 101, plan_metric: "plan_units", value: 5 },
      { id: 2, date: "2026-01-01", product_id: 999, plan_metric: "plan_orders", value: 7 },
    ]);
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await openSettingsTab("Планы");
    expect(screen.getByText("SKU 999 (999)")).toBeTruthy();
    fireEvent.input(screen.getByTitle("Дата от"), { target: { value: "2026-01-15" } });
    expect(screen.queryByText("SKU 999 (999)")).toBeNull();
    fireEvent.click(screen.getByText("Уд."));
    expect(confirm).toHaveBeenCalledWith("Удалить план plan_units для SKU 101 на 2026-02-01?");
    fireEvent.input(screen.getByPlaceholderText("Поиск по артикулу..."), { target: { value: "5" } });
    expect(screen.getByText("Нет результатов по фильтру.")).toBeTruthy();
  });
});

describe("a CSV holding only its header row", () => {
  it.each([
    ["Атрибуты товаров", "nm_id;product_name;date;cost_price\n"],
    ["Планы", "date;product_id;plan_metric;value\n"],
  ])("is refused by the %s import before any preview", async (tab, text) => {
    await openSettingsTab(tab);
    chooseFile(new File([text], "header.csv"));
    expect(await screen.findByText("Файл не содержит данных")).toBeTruthy();
    expect(screen.queryByText(/Предпросмотр/)).toBeNull();
  });
});

describe("SuppliesTab", () => {
  const supply = (fields: Record<string, unknown>) => ({
    wb_supply_id: 1,
    create_date: "2026-01-10T08:00:00",
    supply_date: null,
    fact_date: null,
    warehouse_name: null,
    actual_warehouse_name: null,
    acceptance_cost: null,
    status_id: 5,
    box_type_id: 1,
    ...fields,
  });

  it("syncs 90 days for an empty depth and reloads; a failure keeps its text", async () => {
    shell.answer("sync_supplies", 5);
    await openSettingsTab("Поставки");
    fireEvent.input(screen.getByLabelText("Глубина (дней)"), { target: { value: "" } });
    fireEvent.click(screen.getByText("🔄 Синхронизировать"));
    expect(await screen.findByText("✅ Синхронизировано 5 поставок из WB API")).toBeTruthy();
    expect(shell.callsOf("sync_supplies")).toEqual([{ daysBack: 90 }]);
    await waitFor(() => expect(shell.count("get_supplies")).toBe(2));
    shell.fail("sync_supplies", "token scope not allowed");
    fireEvent.click(screen.getByText("🔄 Синхронизировать"));
    expect(await screen.findByText("Ошибка синхронизации: token scope not allowed")).toBeTruthy();
  });

  it("labels unknown codes, shows a zero cost, and loads the details of a row without a warehouse", async () => {
    shell.sequence("get_supplies", [
      [supply({ wb_supply_id: 42, status_id: 9, box_type_id: 3, acceptance_cost: 0 })],
      [supply({ wb_supply_id: 42, status_id: 9, box_type_id: 3, acceptance_cost: 0, warehouse_name: "Коледино" })],
    ]);
    shell.answer("sync_supply_details", null);
    await openSettingsTab("Поставки");
    expect(screen.getByText("Статус 9")).toBeTruthy();
    expect(screen.getByText("Тип 3")).toBeTruthy();
    expect(screen.getByText("0 ₽")).toBeTruthy();
    fireEvent.click(screen.getByText("Загрузить"));
    expect(await screen.findByText("✓ загружено")).toBeTruthy();
    expect(shell.callsOf("sync_supply_details")).toEqual([{ wbSupplyId: 42 }]);
    expect(screen.getByText("Коледино")).toBeTruthy();
    fireEvent.input(screen.getByPlaceholderText("Поиск по ID или складу..."), { target: { value: "КОЛЕД" } });
    expect(screen.getByText("Коледино")).toBeTruthy();
  });

  it("shows a failed details load", async () => {
    shell.answer("get_supplies", [supply({})]);
    shell.fail("sync_supply_details", "Ошибка WB API: 500");
    await openSettingsTab("Поставки");
    fireEvent.click(screen.getByText("Загрузить"));
    expect(await screen.findByText("Ошибка загрузки деталей: Ошибка WB API: 500")).toBeTruthy();
  });
});
