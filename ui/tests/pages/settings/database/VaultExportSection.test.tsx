// The vault export section: what it sends, its report and its status texts.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import VaultExportSection from "../../../../src/pages/settings/database/VaultExportSection";
import { FakeShell } from "../../../support/fake_shell";
import { renderSection } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const exportReport = {
  path: "/vault/exports/quillon_ab12cd34_20261215-120000.zip",
  zip_size_bytes: 1536,
  primary_db_size_bytes: 4096,
  schema_version: 13,
  row_counts: { orders: 1000, analytics: 2500, plan_values: 0 },
  primary_db_sha256: "ab".repeat(32),
  exported_at: "2026-12-15T12:00:00Z",
};

describe("VaultExportSection", () => {
  it("always exports with the raw cache and shows the report", async () => {
    shell.answer("vault_export", exportReport);
    await renderSection(VaultExportSection);
    fireEvent.click(screen.getByText("📦 Экспортировать Vault"));
    expect(await screen.findByText("ZIP создан: 1,5 KB")).toBeTruthy();
    expect(shell.callsOf("vault_export")).toEqual([{ args: { include_raw: true } }]);
    expect(screen.getByText("Содержит: 3 500 строк в 3 таблицах")).toBeTruthy();
    expect(screen.getByText("Размер ZIP: 1,5 KB (из 4,0 KB)")).toBeTruthy();
  });

  it("opens the archive through the system, and shows both failures after their prefixes", async () => {
    shell.sequence("vault_export", [exportReport, { error: "disk full" }]);
    shell.fail("open_file_in_system", "no opener");
    await renderSection(VaultExportSection);
    fireEvent.click(screen.getByText("📦 Экспортировать Vault"));
    fireEvent.click(await screen.findByText("📂 Открыть файл"));
    expect(await screen.findByText("Не удалось открыть файл: no opener")).toBeTruthy();
    expect(shell.callsOf("open_file_in_system")).toEqual([{ path: exportReport.path }]);
    fireEvent.click(screen.getByText("📦 Экспортировать Vault"));
    expect(await screen.findByText("Ошибка экспорта: disk full")).toBeTruthy();
  });
});
