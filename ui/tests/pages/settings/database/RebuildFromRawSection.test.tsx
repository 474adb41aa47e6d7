// The rebuild from the raw cache with its progress events.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import RebuildFromRawSection from "../../../../src/pages/settings/database/RebuildFromRawSection";
import { FakeShell, settle } from "../../../support/fake_shell";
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

const rebuildReport = {
  per_class: [
    {
      class: "financial_reports",
      blobs_read: 10,
      blobs_failed: 0,
      rows_inserted: 3500,
      duration_ms: 900,
      skipped_empty: false,
      errors: [],
      days_kept_no_answer: 3,
      days_kept_unread: 1,
      rows_without_key: 7,
    },
    {
      class: "supplies",
      blobs_read: 0,
      blobs_failed: 0,
      rows_inserted: 0,
      duration_ms: 1,
      skipped_empty: true,
      errors: [],
      days_kept_no_answer: 0,
      days_kept_unread: 0,
      rows_without_key: 0,
    },
  ],
  total_blobs_read: 10,
  total_rows_inserted: 3500,
  total_errors: 0,
  duration_ms: 1200,
  snapshot_id: "auto_pre_materialize_20261215",
  snapshot_error: null,
  total_days_kept_no_answer: 3,
  total_days_kept_unread: 1,
  total_rows_without_key: 7,
};

describe("RebuildFromRawSection", () => {
  const runButton = () => screen.getByText(/Пересчитать \(|Подтвердить пересчёт|Пересчёт идёт/) as HTMLButtonElement;

  it("arms, sends all six classes, follows the progress and reports the run", async () => {
    const rebuild = shell.hold("materialize_from_raw");
    await renderSection(RebuildFromRawSection);
    expect(screen.getByText("12 blob'ов · 2,0 KB")).toBeTruthy();
    fireEvent.click(runButton());
    expect(runButton().textContent).toBe("Подтвердить пересчёт");
    expect(rebuild.waiting()).toBe(0);
    fireEvent.click(runButton());
    await settle();
    expect(shell.callsOf("materialize_from_raw")).toEqual([
      { classes: ["financial_reports", "orders_geo", "campaign_stats", "analytics", "stocks_products", "supplies"], sellerId: null },
    ]);
    expect(runButton().textContent).toBe("Пересчёт идёт…");
    shell.emit("materialize_progress", { current_class: "orders_geo", class_done_blobs: 5, class_total_blobs: 10 });
    expect(await screen.findByText("5 / 10 blob'ов · 50%")).toBeTruthy();
    shell.emit("materialize_progress", { current_class: "analytics", class_done_blobs: 0, class_total_blobs: 0 });
    expect(await screen.findByText("0 / 0 blob'ов · 0%")).toBeTruthy();
    rebuild.release(rebuildReport);
    expect(await screen.findByText("✅ Завершено за 1,2 с — переписано 3 500 строк из 10 blob'ов.")).toBeTruthy();
    expect(screen.queryByText(/blob'ов · \d+%/)).toBeNull();
    expect(screen.getByText("пропущен (raw пуст)").closest("tr")?.textContent).toMatch(/^Поставки00/);
    expect(screen.getByText("auto_pre_materialize_20261215")).toBeTruthy();
    expect(screen.getByText(/Всего:/).textContent).toContain(
      "Оставлено как было: 3 дн. без raw-ответа, 1 дн. с нечитаемым raw-ответом.",
    );
    expect(screen.getByText(/Всего:/).textContent).toContain("Пропущено записей без ключа: 7.");
    expect(shell.count("raw_get_stats")).toBe(2);
  });

  it("warns that a failing class stays as it was, not that its table is left empty", async () => {
    await renderSection(RebuildFromRawSection);
    const help = screen.getByText(/Когда использовать/).closest("div")?.textContent ?? "";
    expect(help).toMatch(/в одной\s+транзакции/);
    expect(help).toMatch(/при сбое класс остаётся как был/);
    expect(help).toMatch(/остальные\s+дни/);
    expect(help).not.toMatch(/пустой/);
  });

  it("counts the chosen classes, disarms on a tick, and cannot run with none", async () => {
    await renderSection(RebuildFromRawSection);
    fireEvent.click(runButton());
    fireEvent.click(screen.getByLabelText(/orders_geo/));
    expect(runButton().textContent).toBe("🔄 Пересчитать (5 классов)");
    const left = ["🔄 Пересчитать (4 класса)", "🔄 Пересчитать (3 класса)", "🔄 Пересчитать (2 класса)", "🔄 Пересчитать (1 класс)", "🔄 Пересчитать (0 классов)"];
    for (const [at, key] of ["financial_reports", "campaign_stats", "analytics", "stocks_products", "supplies"].entries()) {
      fireEvent.click(screen.getByLabelText(new RegExp(key)));
      expect(runButton().textContent).toBe(left[at]);
    }
    expect(runButton().textContent).toBe("🔄 Пересчитать (0 классов)");
    expect(runButton().disabled).toBe(true);
  });

  it("shows a run with errors as an error with the details folded", async () => {
    shell.answer("materialize_from_raw", {
      ...rebuildReport,
      per_class: [{ ...rebuildReport.per_class[0], blobs_failed: 2, errors: ["blob ab: bad json"] }],
      total_errors: 2,
      snapshot_id: null,
      snapshot_error: "disk full",
    });
    await renderSection(RebuildFromRawSection);
    fireEvent.click(runButton());
    fireEvent.click(runButton());
    expect(await screen.findByText("⚠️  Завершено с ошибками: 2. См. таблицу ниже.", { normalizer: (text) => text })).toBeTruthy();
    expect(screen.getByText("✗ ошибки")).toBeTruthy();
    expect(screen.getByText("⚠️ Snapshot не создан: disk full")).toBeTruthy();
    expect(screen.getByText("Финансовый отчёт + Заказы (2 ошибки, показано 1):")).toBeTruthy();
    expect(screen.getByText("blob ab: bad json")).toBeTruthy();
  });

  it("names the days each class kept for an answer that did not read", async () => {
    shell.answer("materialize_from_raw", {
      ...rebuildReport,
      per_class: [
        { ...rebuildReport.per_class[0], kept_unread_days: "2024-05-10, 2024-05-12 — 2024-05-14" },
        rebuildReport.per_class[1],
      ],
    });
    await renderSection(RebuildFromRawSection);
    fireEvent.click(runButton());
    fireEvent.click(runButton());
    const summary = (await screen.findByText(/Всего:/)).textContent ?? "";
    expect(summary).toContain("нечитаемым raw-ответом.Финансовый отчёт + Заказы: 2024-05-10, 2024-05-12 — 2024-05-14");
    expect(summary).not.toContain("Поставки:");
  });

  it("closes its progress subscription when it unmounts", async () => {
    await renderSection(RebuildFromRawSection);
    expect(shell.listeners("materialize_progress")).toBe(1);
    cleanup();
    expect(shell.listeners("materialize_progress")).toBe(0);
  });
});
