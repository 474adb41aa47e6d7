// The snapshots section: its panel and rows, the one armed row action, what each action says, and
// the integrity check's stages while it runs.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import SnapshotsSection from "../../../../src/pages/settings/database/SnapshotsSection";
import { FakeShell, settle } from "../../../support/fake_shell";
import { button, renderSection } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  shell.answer("vault_get_status", {
    schema_version: 13,
    path: "/home/user/Documents/Quillon",
    primary_db_size_bytes: 5 * 1024 * 1024,
    snapshots_size_bytes: 1_600_000_000,
    snapshot_count: 2,
  });
  shell.answer("vault_list_snapshots", [
    snapshot("auto_startup_20261215", { integrity_verified_at: "2026-12-15T10:00:00Z", integrity_ok: true }),
    snapshot("manual_20261214", { note: "перед импортом", integrity_verified_at: "2026-12-15T10:00:00Z", integrity_ok: false }),
  ]);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function snapshot(id: string, fields: Record<string, unknown> = {}) {
  return {
    id,
    reason: "startup",
    created_at: "2026-12-15T09:00:00Z",
    schema_version: 13,
    app_version: "0.1.0",
    size_bytes: 4096,
    compressed_bytes: 1024,
    note: null,
    integrity_verified_at: null,
    integrity_ok: null,
    ...fields,
  };
}

const rowOf = (id: string) => screen.getByText(id).closest("tr") as HTMLElement;

describe("SnapshotsSection", () => {
  it("shows the usage against the budget and each row's kind, sizes and integrity", async () => {
    await renderSection(SnapshotsSection);
    expect(screen.getByText("1,49 GB / 1,86 GB (80,0%)")).toBeTruthy();
    expect(screen.getByTestId("snapshot-usage").style.background).toBe("rgb(245, 158, 11)");
    expect(within(rowOf("auto_startup_20261215")).getByText("AUTO")).toBeTruthy();
    expect(within(rowOf("manual_20261214")).getByText("MANUAL")).toBeTruthy();
    expect(within(rowOf("auto_startup_20261215")).getByText("(из 4,0 KB)")).toBeTruthy();
    expect(within(rowOf("auto_startup_20261215")).getByText("✓ OK")).toBeTruthy();
    expect(within(rowOf("manual_20261214")).getByText("✗ ПОВРЕЖДЁН")).toBeTruthy();
    expect(within(rowOf("manual_20261214")).getByText("перед импортом")).toBeTruthy();
  });

  it("keeps one armed row action: a second row's delete moves it, a restore replaces a delete", async () => {
    await renderSection(SnapshotsSection);
    const a = rowOf("auto_startup_20261215");
    const b = rowOf("manual_20261214");
    fireEvent.click(button(a, "Удалить"));
    fireEvent.click(button(b, "Удалить"));
    expect(button(a, "Удалить")).toBeTruthy();
    expect(button(b, "Удалить?")).toBeTruthy();
    fireEvent.click(button(b, "Восстановить"));
    expect(button(b, "Удалить")).toBeTruthy();
    expect(button(b, "Подтвердить")).toBeTruthy();
    fireEvent.click(button(b, "Отмена"));
    expect(button(b, "Восстановить")).toBeTruthy();
    expect(shell.count("vault_restore_snapshot") + shell.count("vault_delete_snapshot")).toBe(0);

    fireEvent.click(button(b, "Удалить"));
    fireEvent.click(button(b, "Удалить?"));
    expect(await screen.findByText("Snapshot manual_20261214 удалён")).toBeTruthy();
    expect(shell.callsOf("vault_delete_snapshot")).toEqual([{ id: "manual_20261214" }]);
    expect(shell.count("vault_list_snapshots")).toBe(2);
  });

  it("creates a snapshot without a note for a note of blanks, and empties the input", async () => {
    shell.answer("vault_create_snapshot", "manual_20261215T120000");
    await renderSection(SnapshotsSection);
    const note = screen.getByPlaceholderText("Примечание (опционально)") as HTMLInputElement;
    fireEvent.input(note, { target: { value: "   " } });
    fireEvent.click(screen.getByText("📸 Создать snapshot"));
    expect(await screen.findByText("Snapshot создан: manual_20261215T120000")).toBeTruthy();
    expect(shell.callsOf("vault_create_snapshot")).toEqual([{ args: { note: null } }]);
    expect(note.value).toBe("");
  });

  it.each([
    ["🧹 Очистить старые", "vault_gc_snapshots", { deleted: [], kept_auto: 3, kept_manual: 1 }, "Очистка не требовалась — все snapshot'ы в пределах лимитов.", true],
    ["🔍 Проверить целостность БД", "vault_integrity_check", { ok: true, errors: [], duration_ms: 42 }, "✓ Целостность primary.db подтверждена (42 мс)", false],
    ["🔍 Проверить целостность БД", "vault_integrity_check", { ok: false, errors: ["page 3", "page 9"], duration_ms: 42 }, "✗ Целостность нарушена: page 3, page 9", false],
  ])("%s answering %s shows its text", async (label, command, answer, text, reloads) => {
    shell.answer(command, answer);
    await renderSection(SnapshotsSection);
    fireEvent.click(screen.getByText(label));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(shell.count("vault_list_snapshots")).toBe(reloads ? 2 : 1);
  });

  it("disables every button while a verification runs and shows a failure in Russian after its prefix", async () => {
    const verification = shell.hold("vault_verify_snapshot");
    await renderSection(SnapshotsSection);
    fireEvent.click(button(rowOf("manual_20261214"), "Проверить"));
    await settle();
    expect(screen.getAllByRole("button").every((candidate) => (candidate as HTMLButtonElement).disabled)).toBe(true);
    verification.fail("Snapshot file is corrupt: ../x");
    expect(await screen.findByText("Ошибка проверки: Файл snapshot'а повреждён — выберите другой snapshot.")).toBeTruthy();
    await waitFor(() => expect(button(document, "🔄 Обновить").disabled).toBe(false));
  });

  it("shows the empty list's text", async () => {
    shell.answer("vault_list_snapshots", []);
    await renderSection(SnapshotsSection);
    expect(screen.getByText("Snapshot'ов пока нет. Создайте вручную или дождитесь первой миграции.")).toBeTruthy();
  });

  it("shows the integrity check's stage while it runs, and nothing of it after", async () => {
    const check = shell.hold("vault_integrity_check");
    await renderSection(SnapshotsSection);
    fireEvent.click(screen.getByText("🔍 Проверить целостность БД"));
    await settle();
    expect(screen.getByText("⏳ Проверка целостности…")).toBeTruthy();
    shell.emit("integrity_check_progress", { stage: "sums" });
    expect(await screen.findByText("⏳ Проверка целостности: суммы дашбордов…")).toBeTruthy();
    check.release({ ok: true, errors: [], duration_ms: 7 });
    expect(await screen.findByText("✓ Целостность primary.db подтверждена (7 мс)")).toBeTruthy();
    expect(screen.queryByText(/Проверка целостности/)).toBeNull();
  });
});
