// The first-run wizard over the fake shell: its steps, the folder kept or chosen, the import of an
// archive and the finish.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import FirstRunWizard from "../../../src/pages/first-time/FirstRunWizard";
import { FakeShell, settle } from "../../support/fake_shell";
import { currentAddress, renderPageAt } from "../../support/render_app";

const CURRENT = "/home/user/Documents/Quillon";
const OTHER = "/home/user/Desktop/Vault";
const CLEAN = { errors: [], warnings: [] };
const CLOUD_TEXT =
  "Папка находится внутри облачного синхрониста (OneDrive). Одновременная синхронизация облака повредит базу данных. Выберите локальную папку (например, на Рабочем столе).";

let shell: FakeShell;

beforeEach(() => {
  shell = new FakeShell();
  shell.answer("first_time_validate_path", CLEAN);
  shell.answer("first_time_finalize_setup", { relocated: false, restart_required: false, new_path: CURRENT });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;

async function press(name: string | RegExp) {
  await waitFor(() => expect(button(name).disabled).toBe(false));
  fireEvent.click(button(name));
}

/** Opens the wizard and goes on to the path step once the vault paths are there. */
async function toPathStep() {
  renderPageAt("/first-time", FirstRunWizard);
  await settle();
  await press("Продолжить →");
  await waitFor(() => expect(screen.getByTestId("chosen-path").textContent).toBe(CURRENT));
  await waitFor(() => expect(shell.count("first_time_validate_path")).toBe(1));
}

async function toImportStep() {
  await toPathStep();
  await press("Продолжить →");
  await screen.findByText("Начать с чистого листа или импортировать?");
}

function chooseArchive(bytes = 1536, name = "vault.zip") {
  fireEvent.click(screen.getByLabelText(/Импортировать существующий vault из ZIP/));
  const file = new File([new Uint8Array(bytes).fill(7)], name, { type: "application/zip" });
  fireEvent.change(screen.getByLabelText("Выберите ZIP-файл:"), { target: { files: [file] } });
}

describe("FirstRunWizard", () => {
  it("keeps the current folder and starts fresh", async () => {
    await toImportStep();
    await press("Готово →");
    expect(await screen.findByText("Всё готово ✓")).toBeTruthy();
    expect(shell.callsOf("first_time_finalize_setup")).toEqual([{ chosenPath: CURRENT }]);
    expect(screen.queryByText("Импортировано:")).toBeNull();
    const entries = window.history.length;
    fireEvent.click(button("Перейти в приложение →"));
    await waitFor(() => expect(currentAddress()).toBe("/"));
    expect(window.history.length).toBe(entries);
  });

  it.each([
    [true, "Vault перенесён ✓"],
    [false, "Всё готово ✓"],
  ])("moves the vault to a picked folder (restart %s)", async (restart, title) => {
    shell.answer("first_time_pick_directory", OTHER);
    shell.answer("first_time_finalize_setup", { relocated: restart, restart_required: restart, new_path: "/x" });
    await toPathStep();
    fireEvent.click(button("📁 Выбрать другую папку…"));
    await waitFor(() => expect(screen.getByTestId("chosen-path").textContent).toBe(OTHER));
    expect(screen.getByText("Перенос Vault:")).toBeTruthy();
    expect(shell.callsOf("first_time_validate_path").at(-1)).toEqual({ path: OTHER });
    await press("Готово (перенести Vault) →");
    expect(await screen.findByText(title)).toBeTruthy();
    expect(shell.callsOf("first_time_finalize_setup")).toEqual([{ chosenPath: OTHER }]);
    expect(shell.count("vault_import")).toBe(0);
    if (restart) expect(screen.getByText("/x")).toBeTruthy();
  });

  it("closes the window after a move, and goes to / when it cannot", async () => {
    shell.answer("first_time_pick_directory", OTHER);
    shell.answer("first_time_finalize_setup", { relocated: true, restart_required: true, new_path: OTHER });
    await toPathStep();
    fireEvent.click(button("📁 Выбрать другую папку…"));
    await press("Готово (перенести Vault) →");
    await screen.findByText("Vault перенесён ✓");
    shell.fail("plugin:window|close", "no window");
    fireEvent.click(button("Закрыть приложение"));
    await waitFor(() => expect(currentAddress()).toBe("/"));
    expect(shell.count("plugin:window|close")).toBe(1);
  });

  it("offers the default folder back only while another one is chosen", async () => {
    shell.answer("first_time_pick_directory", OTHER);
    await toPathStep();
    expect(screen.queryByRole("button", { name: "🏠 Сбросить на дефолт" })).toBeNull();
    fireEvent.click(button("📁 Выбрать другую папку…"));
    await press("🏠 Сбросить на дефолт");
    await waitFor(() => expect(screen.getByTestId("chosen-path").textContent).toBe(CURRENT));
    expect(screen.queryByRole("button", { name: "🏠 Сбросить на дефолт" })).toBeNull();
  });

  it("blocks a folder with errors, only warns about a network drive, and says when all is well", async () => {
    shell.answer("first_time_validate_path", { errors: [{ kind: "cloud_folder", provider: "OneDrive" }], warnings: [] });
    await toPathStep();
    expect(await screen.findByText(CLOUD_TEXT)).toBeTruthy();
    expect(screen.getByText("⛔ Ошибки")).toBeTruthy();
    expect(button("Продолжить →").disabled).toBe(true);

    shell.answer("first_time_validate_path", { errors: [], warnings: [{ kind: "network_drive" }] });
    shell.answer("first_time_pick_directory", "//server/share");
    fireEvent.click(button("📁 Выбрать другую папку…"));
    expect(await screen.findByText("⚠️ Предупреждения")).toBeTruthy();
    expect(screen.queryByText("⛔ Ошибки")).toBeNull();
    expect(button("Готово (перенести Vault) →").disabled).toBe(false);

    shell.answer("first_time_validate_path", CLEAN);
    fireEvent.click(button("🏠 Сбросить на дефолт"));
    expect(await screen.findByText("✓ Путь в порядке, замечаний нет.")).toBeTruthy();
  });

  it("changes nothing when the picker is cancelled, and shows a failing one", async () => {
    shell.answer("first_time_pick_directory", null);
    await toPathStep();
    fireEvent.click(button("📁 Выбрать другую папку…"));
    await waitFor(() => expect(shell.count("first_time_pick_directory")).toBe(1));
    await settle();
    expect(screen.getByTestId("chosen-path").textContent).toBe(CURRENT);
    expect(shell.count("first_time_validate_path")).toBe(1);
    shell.fail("first_time_pick_directory", "dialog channel error: closed");
    fireEvent.click(button("📁 Выбрать другую папку…"));
    expect(await screen.findByText("Не удалось открыть выбор папки: dialog channel error: closed")).toBeTruthy();
  });

  it("asks for a file when import is chosen without one", async () => {
    await toImportStep();
    fireEvent.click(screen.getByLabelText(/Импортировать существующий vault из ZIP/));
    await press("Готово →");
    expect(
      await screen.findByText("Выберите ZIP-файл для импорта или вернитесь назад и выберите «Начать с чистого листа»."),
    ).toBeTruthy();
    expect(shell.names().filter((name) => name === "vault_import" || name === "first_time_finalize_setup")).toEqual([]);
  });

  it.each([
    [[11, 12], "Применены миграции при импорте: v11, v12"],
    [[], null],
  ])("imports an archive, then finishes (migrations %j)", async (migrations, line) => {
    shell.answer("vault_import", {
      archive_vault_id: "v",
      archive_schema_version: 13,
      archive_app_version: "0.1.0",
      archive_exported_at: "2025-01-01T00:00:00Z",
      applied_migrations: migrations,
      replaced_primary_stash: null,
      imported_row_counts: { orders: 1200, sync_log: 3 },
      raw_files_not_restored: 0,
      raw_restore_error: null,
    });
    await toImportStep();
    chooseArchive();
    expect(screen.getByText("📄 vault.zip (1,5 KB)")).toBeTruthy();
    await press("Готово →");
    expect(await screen.findByText("Всё готово ✓")).toBeTruthy();
    const [call] = shell.callsOf("vault_import") as { args: Record<string, unknown> }[];
    expect(call.args).toEqual({
      file_bytes: new Array(1536).fill(7),
      file_name: "vault.zip",
      replace_existing: true,
      allow_different_vault_id: true,
    });
    expect(shell.names().indexOf("first_time_finalize_setup")).toBeGreaterThan(shell.names().indexOf("vault_import"));
    expect(screen.getByText("Импортировано:").parentElement!.textContent).toContain("1\u00a0203 строк в 2 таблицах");
    if (line) expect(screen.getByText(line)).toBeTruthy();
    else expect(screen.queryByText(/Применены миграции/)).toBeNull();
  });

  it("shows a failed import explained, stays on the step, and does not finish", async () => {
    const held = shell.hold("vault_import");
    await toImportStep();
    chooseArchive();
    await press("Готово →");
    expect((await screen.findByText("Импортируем…")).closest("button")!.disabled).toBe(true);
    await waitFor(() => expect(held.waiting()).toBe(1));
    held.fail("Archive manifest is malformed or missing: no manifest.json");
    expect(
      await screen.findByText("В архиве нет корректного manifest.json — это не ZIP от Quillon. Проверьте файл."),
    ).toBeTruthy();
    expect(screen.getByText("Начать с чистого листа или импортировать?")).toBeTruthy();
    expect(shell.count("first_time_finalize_setup")).toBe(0);
  });

  it("shows why the vault paths could not be read", async () => {
    shell.fail("first_time_get_default_path", "Documents folder not found");
    renderPageAt("/first-time", FirstRunWizard);
    expect(await screen.findByText("Documents folder not found")).toBeTruthy();
    fireEvent.click(button("Продолжить →"));
    await waitFor(() => expect(screen.getByTestId("chosen-path").textContent).toBe("…"));
  });
});
