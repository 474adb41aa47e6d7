// The recovery page over the fake shell: the failure, the snapshots, their check and restore.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import RecoveryPage from "../../../src/pages/recovery/RecoveryPage";
import { FakeShell, settle } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";
import { snapshot } from "./fixtures";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const RECORD = { failed_step: "safe_migrate_pre", reason: { kind: "safe_migrate_failed", message: "m" } };

async function openPage(record: unknown, list: unknown[]) {
  shell.answer("recovery_get_state", record);
  shell.answer("vault_list_snapshots", list);
  renderPageAt("/recovery", RecoveryPage);
  await waitFor(() => expect(screen.queryByText("Загрузка информации о восстановлении…")).toBeNull());
}

const row = (id = "auto_x") => screen.getByDisplayValue(id).closest("label")!;

describe("RecoveryPage", () => {
  it("shows the failure, the failed step and the snapshots", async () => {
    await openPage(RECORD, [snapshot({ note: "перед миграцией" })]);
    expect(screen.getByRole("heading", { name: "Сбой защитного цикла миграции" })).toBeTruthy();
    expect(screen.getByText("safe_migrate_pre").parentElement!.textContent).toBe("Ошибка на шаге: safe_migrate_pre");
    expect(within(row()).getByText(/^schema v13 · .* · 1,5 KB \(исходный 2,0 MB\) · app 0\.1\.0$/)).toBeTruthy();
    expect(within(row()).getByText("📝 перед миграцией")).toBeTruthy();
    expect(within(row()).queryByText(/проверен|провалилась/)).toBeNull();
  });

  it("offers the manual way out when there is no snapshot", async () => {
    await openPage(RECORD, []);
    expect(screen.getByText(/Нет доступных snapshot'ов\. Восстановить нечем\./).textContent).toContain("data/primary.db");
    expect(screen.queryByText("Восстановить выбранный")).toBeNull();
  });

  it("says recovery mode is off without a record, and calls nothing more", async () => {
    await openPage(null, [snapshot()]);
    expect(screen.getByText("Recovery mode не активен. Если вы оказались здесь намеренно — app работает штатно.")).toBeTruthy();
    await settle();
    expect(shell.names()).toEqual(["recovery_get_state", "vault_list_snapshots"]);
  });

  it("shows the normal-start text when the load fails", async () => {
    shell.fail("vault_list_snapshots", "index unreadable");
    renderPageAt("/recovery", RecoveryPage);
    expect(await screen.findByText(/Recovery mode не активен/)).toBeTruthy();
    expect(screen.queryByText(/index unreadable/)).toBeNull();
  });

  it.each([
    [true, "✓ проверен"],
    [false, "✗ проверка провалилась"],
  ])("verifies a snapshot and shows the stored result (%s)", async (ok, badge) => {
    await openPage(RECORD, [snapshot()]);
    shell.answer("vault_verify_snapshot", { kind: "full", ok, errors: [], duration_ms: 3 });
    shell.answer("vault_list_snapshots", [snapshot({ integrity_ok: ok })]);
    fireEvent.click(within(row()).getByText("Проверить"));
    await waitFor(() => expect(within(row()).getByText(badge)).toBeTruthy());
    expect(shell.callsOf("vault_verify_snapshot")).toEqual([{ id: "auto_x" }]);
    expect((screen.getByDisplayValue("auto_x") as HTMLInputElement).checked).toBe(false);
  });

  it("shows a failed check and keeps the list", async () => {
    await openPage(RECORD, [snapshot()]);
    const check = shell.hold("vault_verify_snapshot");
    fireEvent.click(within(row()).getByText("Проверить"));
    const running = within(row()).getByText("…") as HTMLButtonElement;
    expect(running.disabled).toBe(true);
    check.fail("Snapshot not found: auto_x");
    expect(await screen.findByText("Проверка не удалась: Snapshot auto_x не найден.")).toBeTruthy();
    expect(within(row()).getByText("Проверить")).toBeTruthy();
  });

  it("asks before restoring, and calls nothing when declined", async () => {
    await openPage(RECORD, [snapshot()]);
    const restore = screen.getByText("Восстановить выбранный") as HTMLButtonElement;
    expect(restore.disabled).toBe(true);
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    fireEvent.click(screen.getByDisplayValue("auto_x"));
    fireEvent.click(restore);
    expect(confirm).toHaveBeenCalledWith(
      "Восстановить БД из snapshot auto_x?\n\n" +
        "Текущий primary.db будет перемещён в data/primary_pre_restore_<ts>.db (для forensics, не удаляется автоматически).\n\n" +
        "После восстановления потребуется перезапустить приложение.",
    );
    await settle();
    expect(shell.count("recovery_restore_snapshot")).toBe(0);
  });

  it("shows a failed restore and keeps the list usable", async () => {
    await openPage(RECORD, [snapshot()]);
    vi.spyOn(window, "confirm").mockReturnValue(true);
    shell.fail("recovery_restore_snapshot", "Snapshot not found: auto_x");
    fireEvent.click(screen.getByDisplayValue("auto_x"));
    fireEvent.click(screen.getByText("Восстановить выбранный"));
    expect(await screen.findByText("Восстановление не удалось: Snapshot auto_x не найден.")).toBeTruthy();
    expect((screen.getByText("Восстановить выбранный") as HTMLButtonElement).disabled).toBe(false);
    expect(screen.getByDisplayValue("auto_x")).toBeTruthy();
  });

  it("restores once, then says so in place of the list", async () => {
    await openPage(RECORD, [snapshot()]);
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const restore = shell.hold("recovery_restore_snapshot");
    fireEvent.click(screen.getByDisplayValue("auto_x"));
    fireEvent.click(screen.getByText("Восстановить выбранный"));
    const running = screen.getByText("Восстанавливаем…") as HTMLButtonElement;
    expect(running.disabled).toBe(true);
    fireEvent.click(running);
    restore.release(null);
    expect(await screen.findByText("✓ Восстановление выполнено")).toBeTruthy();
    expect(screen.queryByText("Выберите snapshot для восстановления")).toBeNull();
    expect(screen.queryByDisplayValue("auto_x")).toBeNull();
    expect(shell.callsOf("recovery_restore_snapshot")).toEqual([{ id: "auto_x" }]);
  });
});
