// The cost-price tab: its form, import, template and table.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { utcToday } from "../../../src/shared/dates";
import { ROW_ESTIMATE } from "../../../src/shared/WindowedTable";
import { WINDOWED_TABLE_HEIGHT } from "../../setup/windowed_tables";
import type { FakeShell } from "../../support/fake_shell";
import { chooseFile, openSettingsTab, productTabsShell, sentWorkbook, SKUS, workbookFile } from "./support";

let shell: FakeShell;

beforeEach(() => {
  shell = productTabsShell(SKUS);
  shell.answer("save_template_file", "/home/user/Downloads/t.xlsx");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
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
    fireEvent.click(await screen.findByText("Импортировать 1 запись"));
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
    expect(await screen.findByText("Найдено 1 запись")).toBeTruthy();
    const refused = screen.getByTestId("refused-lines");
    expect(within(refused).getByText("⚠ Строк с неверными значениями: 2 (не будут импортированы)")).toBeTruthy();
    expect(within(refused).getByText("Строка 3: неверное число в cost_price '1a2'")).toBeTruthy();
    expect(within(refused).getByText("Строка 4: неверный номер в wb_supply_id '350,5'")).toBeTruthy();
    fireEvent.click(screen.getByText("Импортировать 1 запись"));
    await waitFor(() => expect(shell.count("bulk_import_product_attributes")).toBe(1));
    const [{ attrsJson }] = shell.callsOf("bulk_import_product_attributes") as { attrsJson: { nm_id: number; value: number; wb_supply_id: number | null }[] }[];
    expect(attrsJson.map((sent) => [sent.nm_id, sent.value, sent.wb_supply_id])).toEqual([[101, 1500.5, 12345]]);
    expect(await screen.findByText("Импортировано 1 запись себестоимости")).toBeTruthy();
    expect(screen.queryByTestId("refused-lines")).toBeNull();
  });

  it("names a refused row by its line in the file, blank lines and lines above the header counted", async () => {
    await openSettingsTab("Атрибуты товаров");
    chooseFile(new File(["\nnm_id;cost_price\n\n5;1a2\n;\n6;-3000,50\n7;350\n"], "prices.csv"));
    expect(await screen.findByText("Найдено 1 запись")).toBeTruthy();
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

  it("draws a window of the rows, the rows further down when scrolled, and the filtered rows from their first", async () => {
    const rows = Array.from({ length: 1200 }, (_, i) => ({
      nm_id: 101 + (i % 3), product_name: "Футболка", attribute_key: "cost_price", value: i, unit: "руб", description: "",
      date: `2026-01-${String(1 + (i % 28)).padStart(2, "0")}`, wb_supply_id: i % 2 ? 7 : null,
    }));
    shell.answer("get_product_attributes", rows);
    shell.answer("get_supplies", [{ wb_supply_id: 7, create_date: "2026-01-05T10:00:00", fact_date: null, warehouse_name: "Коледино" }]);
    await openSettingsTab("Атрибуты товаров");
    const drawn = () => [...document.querySelectorAll<HTMLTableRowElement>("tbody tr[data-index]")];
    const values = () => drawn().map((row) => row.cells[3].textContent);
    const scroller = document.querySelector<HTMLElement>("[data-windowed-table]")!;
    const inView = Math.ceil(WINDOWED_TABLE_HEIGHT / ROW_ESTIMATE);
    expect(values().slice(0, 3)).toEqual(["0 руб", "1 руб", "2 руб"]);
    expect(drawn().length).toBeGreaterThanOrEqual(inView);
    expect(drawn().length).toBeLessThan(2 * inView);
    expect(drawn().every((row) => row.cells[4].textContent === (Number(row.dataset.index) % 2 ? "#7 от 2026-01-05" : "—"))).toBe(true);

    scroller.scrollTop = 1000 * ROW_ESTIMATE;
    fireEvent.scroll(scroller);
    await waitFor(() => expect(values()).toContain("1000 руб"));
    expect(values()).not.toContain("0 руб");

    scroller.scrollTop = 0;
    fireEvent.scroll(scroller);
    fireEvent.input(screen.getByPlaceholderText("Поиск по артикулу..."), { target: { value: "102" } });
    await waitFor(() => expect(values().slice(0, 2)).toEqual(["1 руб", "4 руб"]));
    expect(drawn().every((row) => row.cells[0].textContent === "102")).toBe(true);
    fireEvent.input(screen.getByPlaceholderText("Поиск по артикулу..."), { target: { value: "999" } });
    await waitFor(() => expect(drawn()).toHaveLength(0));
    expect(screen.getByText("Нет данных о себестоимости. Добавьте вручную или импортируйте XLSX.")).toBeTruthy();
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
