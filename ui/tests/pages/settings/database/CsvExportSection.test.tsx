// The CSV export's choice of tables and its report.
import { cleanup, fireEvent, screen, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import CsvExportSection from "../../../../src/pages/settings/database/CsvExportSection";
import { FakeShell } from "../../../support/fake_shell";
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
      await screen.findByText("✅ Экспорт завершён: 1 файл, 1 200 строк (2,0 KB). 1 таблица пропущена (отсутствуют в БД)."),
    ).toBeTruthy();
    expect(shell.callsOf("export_csv")).toEqual([{ tables: ["plan_values", "orders"] }]);
    expect(screen.getByText("plan_values.csv").closest("tr")?.textContent?.replace(/\s/g, " ")).toBe("plan_values.csv1 2002,0 KB");
    expect(screen.getByText("Пропущены (нет в БД): orders")).toBeTruthy();
    fireEvent.click(screen.getByText("📂 Открыть папку"));
    expect(await screen.findByText("Не удалось открыть папку: no opener")).toBeTruthy();
    expect(shell.callsOf("open_file_in_system")).toEqual([{ path: "/vault/exports/csv_20261215-120000" }]);
  });
});
