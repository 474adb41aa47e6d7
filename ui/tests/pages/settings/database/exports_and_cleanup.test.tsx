// The CSV export's choice and report, the clean-up's danger zone, the Google Sheets tab, and the
// database tab as the settings page shows it.
import { cleanup, fireEvent, screen, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import CsvExportSection from "../../../../src/pages/settings/database/CsvExportSection";
import DatabaseCleanupSection from "../../../../src/pages/settings/database/DatabaseCleanupSection";
import { FakeShell } from "../../../support/fake_shell";
import { openSettingsTab } from "../support";
import { button, renderSection } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("CsvExportSection", () => {
  const group = (title: string) => screen.getByRole("group", { name: title });
  const runButton = () => screen.getByText(/📊 Экспортировать/) as HTMLButtonElement;

  it("completes a group by its link, adding only the missing table, and empties it again", async () => {
    await renderSection(CsvExportSection);
    const cashFlow = group("ДДС / Cash Flow");
    fireEvent.click(button(cashFlow, "выбрать группу"));
    expect(button(cashFlow, "снять группу")).toBeTruthy();
    fireEvent.click(within(cashFlow).getByLabelText(/dds_categories/));
    expect(button(cashFlow, "выбрать группу")).toBeTruthy();
    expect(runButton().textContent).toBe("📊 Экспортировать (5 таблиц)");
    fireEvent.click(button(cashFlow, "выбрать группу"));
    expect(runButton().textContent).toBe("📊 Экспортировать (6 таблиц)");
    fireEvent.click(button(cashFlow, "снять группу"));
    expect(runButton().disabled).toBe(true);
  });

  it("exports every table group by group after «Выбрать всё»", async () => {
    await renderSection(CsvExportSection);
    fireEvent.click(screen.getByText("Выбрать всё"));
    fireEvent.click(runButton());
    const [{ tables }] = shell.callsOf("export_csv") as { tables: string[] }[];
    expect(tables).toHaveLength(28);
    expect([tables[0], tables[10], tables[16], tables[27]]).toEqual(["financial_reports", "product_attributes", "dds_accounts", "notifications"]);
  });

  it("sends the tables in the order chosen, lists the report and its skipped table, and opens the folder", async () => {
    shell.answer("export_csv", {
      directory: "/vault/exports/csv_20261215-120000",
      files: [{ table: "plan_values", row_count: 1200, size_bytes: 2048 }],
      skipped_missing: ["orders"],
      total_rows: 1200,
      total_size_bytes: 2048,
    });
    shell.fail("open_file_in_system", "no opener");
    await renderSection(CsvExportSection);
    fireEvent.click(screen.getByLabelText(/plan_values/));
    fireEvent.click(screen.getByLabelText(/^Заказы \(sales\)/));
    fireEvent.click(runButton());
    expect(
      await screen.findByText("✅ Экспорт завершён: 1 файл(ов), 1 200 строк (2.0 KB). 1 таблиц пропущено (отсутствуют в БД)."),
    ).toBeTruthy();
    expect(shell.callsOf("export_csv")).toEqual([{ tables: ["plan_values", "orders"] }]);
    expect(screen.getByText("plan_values.csv").closest("tr")?.textContent?.replace(/\s/g, " ")).toBe("plan_values.csv1 2002.0 KB");
    expect(screen.getByText("Пропущены (нет в БД): orders")).toBeTruthy();
    fireEvent.click(screen.getByText("📂 Открыть папку"));
    expect(await screen.findByText("Не удалось открыть папку: no opener")).toBeTruthy();
    expect(shell.callsOf("open_file_in_system")).toEqual([{ path: "/vault/exports/csv_20261215-120000" }]);
  });
});

describe("DatabaseCleanupSection", () => {
  const dates = () => [...document.querySelectorAll<HTMLInputElement>('input[type="date"]')];
  /** January 2025 typed into both dates, and the span button armed. */
  const armJanuary = () => {
    fireEvent.input(dates()[0], { target: { value: "2025-01-01" } });
    fireEvent.input(dates()[1], { target: { value: "2025-01-31" } });
    fireEvent.click(screen.getByText("Удалить за период"));
  };

  it("asks for both dates before arming, and an edited date disarms", async () => {
    await renderSection(DatabaseCleanupSection);
    const [from, to] = dates();
    fireEvent.input(from, { target: { value: "2025-01-01" } });
    fireEvent.click(screen.getByText("Удалить за период"));
    expect(screen.getByText("Укажите обе даты")).toBeTruthy();
    expect(screen.queryByText("Подтвердить удаление")).toBeNull();
    fireEvent.input(to, { target: { value: "2025-01-31" } });
    fireEvent.click(screen.getByText("Удалить за период"));
    fireEvent.input(to, { target: { value: "2025-01-30" } });
    expect(screen.queryByText("Подтвердить удаление")).toBeNull();
    expect(shell.count("clear_database")).toBe(0);
  });

  it("clears the span on the second click, shows the answer and empties the dates", async () => {
    shell.answer("clear_database", "Удалено 42 строк за период 2025-01-01 — 2025-01-31");
    await renderSection(DatabaseCleanupSection);
    armJanuary();
    fireEvent.click(screen.getByText("Подтвердить удаление"));
    expect(await screen.findByText("Удалено 42 строк за период 2025-01-01 — 2025-01-31")).toBeTruthy();
    expect(shell.callsOf("clear_database")).toEqual([{ dateFrom: "2025-01-01", dateTo: "2025-01-31" }]);
    expect(dates().map((input) => input.value)).toEqual(["", ""]);
  });

  it("arming «Очистить всё» disarms the span, and a refusal shows after «Ошибка: »", async () => {
    shell.fail("clear_database", "Синхронизация уже выполняется.");
    await renderSection(DatabaseCleanupSection);
    armJanuary();
    fireEvent.click(screen.getByText("Очистить всё"));
    expect(screen.getByText("Удалить за период")).toBeTruthy();
    fireEvent.click(screen.getByText("Подтвердить полную очистку"));
    expect(await screen.findByText("Ошибка: Синхронизация уже выполняется.")).toBeTruthy();
    expect(shell.callsOf("clear_database")).toEqual([{ dateFrom: null, dateTo: null }]);
    expect(screen.getByText("Очистить всё")).toBeTruthy();
  });

  it("wipes the cabinet on the second click, hiding «Отмена» while it runs, and reports it", async () => {
    const wipe = shell.hold("wipe_cabinet_data");
    await renderSection(DatabaseCleanupSection);
    fireEvent.click(screen.getByText("Подключить новый кабинет"));
    expect(screen.getByText("Отмена")).toBeTruthy();
    fireEvent.click(screen.getByText("Я понимаю — удалить всё кабинета"));
    expect((screen.getByText("Очистка...") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByText("Отмена")).toBeNull();
    wipe.release({ raw_files_deleted: 3, raw_bytes_freed: 1536, raw_index_rows: 3, wb_token_cleared: false, cursors_reset: 2 });
    expect(
      await screen.findByText("Кабинет очищен. Raw файлов: 3, освобождено 1.5 КБ. WB токен не найден. Sync курсоров сброшено: 2."),
    ).toBeTruthy();
    expect(screen.getByText("• Raw layer: 3 файлов (1.5 КБ), 3 индекс-записей")).toBeTruthy();
    expect(screen.getByText("• WB токен: не было")).toBeTruthy();
    fireEvent.click(screen.getByText("Подключить новый кабинет"));
    expect(screen.queryByText("✅ Данные кабинета очищены:")).toBeNull();
  });
});

describe("the settings page's database and export tabs", () => {
  it("the database tab loads its sections and forgets its state when left", async () => {
    await openSettingsTab("База данных");
    for (const command of ["vault_get_status", "vault_list_snapshots", "raw_get_stats", "raw_get_ttl_months"]) {
      expect(shell.count(command)).toBeGreaterThan(0);
    }
    fireEvent.click(screen.getByText("Выбрать всё"));
    expect(screen.getByText("📊 Экспортировать (28 таблиц)")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "Экспорт" }));
    fireEvent.click(screen.getByRole("tab", { name: "База данных" }));
    expect(screen.getByText("📊 Экспортировать (0 таблиц)")).toBeTruthy();
  });

  it.each([
    [null, "Данные успешно экспортированы в Google Sheets"],
    [{ error: "Google account is not connected" }, "Ошибка: Google account is not connected"],
  ])("the Sheets export answering %j shows %s", async (answer, text) => {
    shell.sequence("export_to_google_sheets", [answer]);
    await openSettingsTab("Экспорт");
    fireEvent.click(screen.getByRole("button", { name: "Экспорт в Google Sheets" }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(shell.callsOf("export_to_google_sheets")).toEqual([{ tabName: "normalized_metrics" }]);
  });
});
