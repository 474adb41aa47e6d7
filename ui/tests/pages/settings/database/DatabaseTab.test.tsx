// The database tab as the settings page shows it: its loads, and its state forgotten when left.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "../../../support/fake_shell";
import { openSettingsTab } from "../support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("the settings page's database and export tabs", () => {
  it("the database tab loads its sections and forgets its state when left", async () => {
    await openSettingsTab("База данных");
    for (const command of ["vault_get_status", "vault_list_snapshots", "raw_get_stats", "raw_get_ttl_months"]) {
      expect(shell.count(command)).toBeGreaterThan(0);
    }
    fireEvent.click(screen.getByText("Выбрать всё"));
    expect(screen.getByText("📊 Экспортировать (28 таблиц)")).toBeTruthy();
    fireEvent.click(screen.getByRole("tab", { name: "Экспорт" }));
    fireEvent.click(screen.getByRole("tab", { name: "База данных" }));
    expect(screen.getByText("📊 Экспортировать (0 таблиц)")).toBeTruthy();
  });
});
