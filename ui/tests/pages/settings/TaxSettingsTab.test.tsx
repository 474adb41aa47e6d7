// The tax tab's reading and writing of its constants.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "../../support/fake_shell";
import { openSettingsTab } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const constant = (key: string, value: number) => ({ id: 1, key, value, unit: "", description: "" });

describe("TaxSettingsTab", () => {
  it("loads a stored mode 5 as income and writes the three always-written constants", async () => {
    shell.answer("get_constants", [constant("tax_mode", 5), constant("Налог", 0), constant("tax_threshold", 100)]);
    await openSettingsTab("Налогообложение");
    expect((screen.getByRole("combobox") as HTMLSelectElement).selectedOptions[0].textContent).toBe("УСН Доходы");
    expect(screen.getByLabelText("Ставка, %")).toHaveProperty("value", "0");
    fireEvent.click(screen.getByText("Сохранить настройки"));
    await waitFor(() => expect(screen.queryByText("Настройки налогообложения сохранены")).not.toBeNull());
    expect(shell.callsOf("save_constant")).toEqual([
      { key: "tax_mode", value: 0, unit: "", description: "Режим налогообложения (0=УСН Д, 1=УСН Д-Р, 2=Смешанный)" },
      { key: "Налог", value: 0, unit: "%", description: "Ставка налога" },
      { key: "tax_initial_revenue", value: 0, unit: "руб", description: "Накопленная выручка с начала года (до начала использования приложения)" },
    ]);
  });

  it("writes the mixed-mode constants in mixed mode, and shows the first failure", async () => {
    await openSettingsTab("Налогообложение");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "mixed" } });
    fireEvent.input(screen.getByPlaceholderText("60000000"), { target: { value: "60000000" } });
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByText("Сохранить настройки"));
    await waitFor(() => expect(shell.count("save_constant")).toBe(7));
    expect(shell.callsOf("save_constant").slice(3)).toEqual([
      { key: "tax_threshold", value: 60000000, unit: "руб", description: "Порог выручки для смены ставки" },
      { key: "tax_rate_before", value: 6, unit: "%", description: "Ставка до порога" },
      { key: "tax_rate_after", value: 15, unit: "%", description: "Ставка после порога" },
      { key: "tax_accurate_transition", value: 1, unit: "", description: "Точный расчёт перехода порога (1=да)" },
    ]);
    shell.fail("save_constant", "Ошибка: disk full");
    fireEvent.click(screen.getByText("Сохранить настройки"));
    expect(await screen.findByText("Ошибка: disk full")).toBeTruthy();
  });
});
