// The vault export and import sections: what they send, their reports and status texts, and the
// import's arming.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import VaultExportSection from "../../../../src/pages/settings/database/VaultExportSection";
import VaultImportSection from "../../../../src/pages/settings/database/VaultImportSection";
import { FakeShell, settle } from "../../../support/fake_shell";
import { chooseFile } from "../support";
import { button, renderSection } from "./support";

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
    expect(await screen.findByText("ZIP создан: 1.5 KB")).toBeTruthy();
    expect(shell.callsOf("vault_export")).toEqual([{ args: { include_raw: true } }]);
    expect(screen.getByText("Содержит: 3 500 строк в 3 таблицах")).toBeTruthy();
    expect(screen.getByText("Размер ZIP: 1.5 KB (из 4.0 KB)")).toBeTruthy();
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

const importReport = {
  archive_vault_id: "ab12cd34",
  archive_schema_version: 12,
  archive_exported_at: "2026-12-01T08:00:00Z",
  archive_app_version: "0.1.0",
  applied_migrations: [13, 14],
  imported_row_counts: { orders: 10, analytics: 5 },
  replaced_primary_stash: "/vault/data/primary_pre_import_20261215T120000.db",
};

describe("VaultImportSection", () => {
  const archive = () => new File([new Uint8Array([80, 75, 3, 4, 255])], "backup.zip");
  const fileInput = () => screen.getByTestId("vault-import-file");
  const importButton = () => screen.getByText(/📥 Импортировать Vault|Подтвердить импорт|⏳ Импорт/) as HTMLButtonElement;

  it("arms, then sends the bytes with the flags; a ticked flag after arming disarms", async () => {
    shell.answer("vault_import", importReport);
    const posted = vi.spyOn(shell.transport, "post");
    await renderSection(VaultImportSection);
    expect(importButton().disabled).toBe(true);
    chooseFile(archive(), fileInput());
    expect(screen.getByText("📄 backup.zip (5 B)")).toBeTruthy();
    fireEvent.click(importButton());
    expect(importButton().textContent).toBe("Подтвердить импорт");
    fireEvent.click(screen.getByLabelText("Разрешить импорт из чужого vault'а (с другого vault_id)"));
    expect(importButton().textContent).toBe("📥 Импортировать Vault");
    fireEvent.click(importButton());
    fireEvent.click(importButton());
    expect(
      await screen.findByText(
        "Импорт завершён (применено миграций: 13, 14). Рекомендуется перезапустить приложение чтобы UI перечитал данные.",
      ),
    ).toBeTruthy();
    expect(shell.callsOf("vault_import")).toEqual([
      { args: { file_bytes: [80, 75, 3, 4, 255], file_name: "backup.zip", replace_existing: false, allow_different_vault_id: true } },
    ]);
    // The archive goes out as a Blob written piece by piece, never as one JSON text.
    expect(posted.mock.calls.find(([path]) => path === "/ipc/vault_import")?.[1]).toBeInstanceOf(Blob);
    expect(screen.getByText("Миграции при импорте: v13, v14")).toBeTruthy();
    expect(screen.getByText("Импортировано: 15 строк в 2 таблицах")).toBeTruthy();
    expect(screen.getByText(importReport.replaced_primary_stash)).toBeTruthy();
    expect(importButton().disabled).toBe(true);

    chooseFile(archive(), fileInput());
    expect(screen.queryByText("✓ Последний импорт")).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("adds the hint to a refusal of a vault that holds data, and disarms", async () => {
    shell.fail("vault_import", "Target vault is not empty");
    await renderSection(VaultImportSection);
    chooseFile(archive(), fileInput());
    fireEvent.click(importButton());
    fireEvent.click(importButton());
    await settle();
    expect(
      await screen.findByText(
        "Ошибка импорта: Target vault is not empty Текущая БД содержит данные. Включите «Заменить существующую БД» и подтвердите.",
      ),
    ).toBeTruthy();
    expect(importButton().textContent).toBe("📥 Импортировать Vault");
    expect(button(document, "📥 Импортировать Vault").disabled).toBe(false);
  });
});
