// The export tab's Google Sheets export and what each answer shows.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "../../support/fake_shell";
import { openSettingsTab } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the settings page's database and export tabs", () => {
  it.each([
    [null, "Данные успешно экспортированы в Google Sheets"],
    [{ error: "Google account is not connected" }, "Ошибка: Google account is not connected"],
  ])("the Sheets export answering %j shows %s", async (answer, text) => {
    shell.sequence("export_to_google_sheets", [answer]);
    await openSettingsTab("Экспорт");
    fireEvent.click(screen.getByRole("button", { name: "Экспорт в Google Sheets" }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(shell.callsOf("export_to_google_sheets")).toEqual([{ tabName: "normalized_metrics" }]);
  });
});
