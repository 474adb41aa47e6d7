// The vault import section: its arming, what it sends, its report and its status texts.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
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
