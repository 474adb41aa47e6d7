// The raw-cache section's retention and clean-ups.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import RawCacheSection from "../../../../src/pages/settings/database/RawCacheSection";
import { FakeShell } from "../../../support/fake_shell";
import { RAW_STATS, renderSection } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  shell.answer("raw_get_stats", RAW_STATS);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("RawCacheSection", () => {
  const ttlInput = () => screen.getByPlaceholderText("не задано") as HTMLInputElement;
  const gcButton = () => screen.getByText(/🧹 Очистить старше TTL|Подтвердить очистку TTL/) as HTMLButtonElement;

  it.each([
    ["2.5", "TTL должен быть целым числом от 0 до 240 (в месяцах).", []],
    ["241", "TTL должен быть целым числом от 0 до 240 (в месяцах).", []],
    ["240", "Сохранено: удалять raw старше 240 мес.", [{ months: 240 }]],
    ["0", "Настройка TTL очищена.", [{ months: 0 }]],
    ["", "Настройка TTL очищена.", [{ months: 0 }]],
  ])("saving %j says %s", async (typed, text, sent) => {
    shell.answer("raw_get_ttl_months", 6);
    await renderSection(RawCacheSection);
    fireEvent.input(ttlInput(), { target: { value: typed } });
    fireEvent.click(screen.getByText("💾 Сохранить TTL"));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(shell.callsOf("raw_set_ttl_months")).toEqual(sent);
  });

  it("without a stored retention disables the age clean-up and says why", async () => {
    shell.answer("raw_get_ttl_months", null);
    await renderSection(RawCacheSection);
    expect(gcButton().disabled).toBe(true);
    expect(gcButton().title).toBe("Сначала задайте TTL ≥ 1 месяца и сохраните");
    expect(ttlInput().value).toBe("");
  });

  it("cleans by the stored retention, not the unsaved input, on the second click", async () => {
    shell.answer("raw_get_ttl_months", 6);
    shell.answer("raw_gc_by_ttl", { deleted: 3, bytes_freed: 1536 });
    await renderSection(RawCacheSection);
    expect(screen.getByText("(текущий: 6 мес.)")).toBeTruthy();
    expect(gcButton().title).toBe("Удалить raw старше 6 мес.");
    fireEvent.input(ttlInput(), { target: { value: "24" } });
    fireEvent.click(gcButton());
    expect(gcButton().textContent).toBe("Подтвердить очистку TTL");
    expect(shell.count("raw_gc_by_ttl")).toBe(0);
    fireEvent.click(gcButton());
    expect(await screen.findByText("Удалено: 3 файла, освобождено 1,5 KB.")).toBeTruthy();
    expect(shell.callsOf("raw_gc_by_ttl")).toEqual([{ months: 6 }]);
    expect(shell.count("raw_get_stats")).toBe(2);
  });

  it.each([
    [{ deleted: 0 }, "Orphan-файлов не найдено — raw_index согласован с диском."],
    [{ deleted: 4 }, "Удалено orphan-файлов: 4."],
  ])("the orphan clean-up answering %j says %s", async (answer, text) => {
    shell.answer("raw_gc_orphans", answer);
    await renderSection(RawCacheSection);
    fireEvent.click(screen.getByText("🔍 Найти orphan files"));
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("lists the endpoints, and a failed load shows its prefix", async () => {
    await renderSection(RawCacheSection);
    expect(screen.getByText("orders").closest("tr")?.textContent).toContain("1,0 KB");
    expect(screen.getByText("stocks").closest("tr")?.textContent).toContain("—");
    cleanup();
    shell.fail("raw_get_stats", "raw_index missing");
    await renderSection(RawCacheSection);
    expect(screen.getByText("Ошибка загрузки: raw_index missing")).toBeTruthy();
  });
});
