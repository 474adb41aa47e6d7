// The clean-up's danger zone, and the steps of clearing everything while it runs.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import DatabaseCleanupSection from "../../../../src/pages/settings/database/DatabaseCleanupSection";
import { FakeShell, settle } from "../../../support/fake_shell";
import { renderSection } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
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

  it("shows each step of clearing everything while it runs, and the answer after it", async () => {
    const clearing = shell.hold("clear_database");
    await renderSection(DatabaseCleanupSection);
    fireEvent.click(screen.getByText("Очистить всё"));
    fireEvent.click(screen.getByText("Подтвердить полную очистку"));
    await settle();
    expect(screen.getByRole("status").textContent).toBe("⏳ Очистка…");
    expect((screen.getByText("Очистка...") as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByText("Удалить за период") as HTMLButtonElement).disabled).toBe(true);
    shell.emit("clear_database_progress", { stage: "tables", table: "financial_reports", table_number: 5, tables: 12, rows_deleted: 120000 });
    await waitFor(() => expect(screen.getByRole("status").textContent).toMatch(/^⏳ Очистка: financial_reports \(5 из 12\) — удалено 120\s000 строк$/));
    shell.emit("clear_database_progress", { stage: "compaction", table: "", table_number: 0, tables: 0, rows_deleted: 0 });
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("⏳ Сжатие файла базы…"));
    clearing.release("Все данные удалены (raw_layer: 0 файлов, 0 байт; cursors сброшено: 0)");
    expect(await screen.findByText("Все данные удалены (raw_layer: 0 файлов, 0 байт; cursors сброшено: 0)")).toBeTruthy();
    expect(screen.getByText("Очистить всё")).toBeTruthy();
  });

  it("wipes the cabinet on the second click, hiding «Отмена» while it runs, and reports it", async () => {
    const wipe = shell.hold("wipe_cabinet_data");
    await renderSection(DatabaseCleanupSection);
    fireEvent.click(screen.getByText("Подключить новый кабинет"));
    expect(screen.getByText("Отмена")).toBeTruthy();
    fireEvent.click(screen.getByText("Я понимаю — удалить все данные кабинета"));
    expect((screen.getByText("Очистка...") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByText("Отмена")).toBeNull();
    wipe.release({ raw_files_deleted: 3, raw_bytes_freed: 1536, raw_index_rows: 3, wb_token_cleared: false, cursors_reset: 2 });
    expect(
      await screen.findByText("Кабинет очищен. Raw файлов: 3, освобождено 1,5 КБ. WB токен не найден. Sync курсоров сброшено: 2."),
    ).toBeTruthy();
    expect(screen.getByText("• Raw layer: 3 файла (1,5 КБ), 3 индекс-записи")).toBeTruthy();
    expect(screen.getByText("• WB токен: не было")).toBeTruthy();
    fireEvent.click(screen.getByText("Подключить новый кабинет"));
    expect(screen.queryByText("✅ Данные кабинета очищены:")).toBeNull();
  });
});
