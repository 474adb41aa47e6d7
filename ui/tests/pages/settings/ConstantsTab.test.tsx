// The constants tab: its list, its edits and their saving.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, settle } from "../../support/fake_shell";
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

describe("ConstantsTab", () => {
  const NDS = { id: 1, key: "НДС", value: 20, unit: "%", description: "Ставка НДС" };

  it("saves a chosen key with its value, shows the success for 3 s and reloads", async () => {
    await openSettingsTab("Константы");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(screen.getByText("Сохранить"));
    await settle();
    expect(shell.count("save_constant")).toBe(0);
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "Налог" } });
    fireEvent.input(screen.getByPlaceholderText("7"), { target: { value: "7" } });
    fireEvent.click(screen.getByText("Сохранить"));
    await settle();
    expect(shell.callsOf("save_constant")).toEqual([{ key: "Налог", value: 7, unit: "%", description: "" }]);
    expect(shell.count("get_constants")).toBe(2);
    expect(screen.getByText("Константа сохранена")).toBeTruthy();
    vi.advanceTimersByTime(2999);
    expect(screen.queryByText("Константа сохранена")).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(screen.queryByText("Константа сохранена")).toBeNull();
  });

  it("edits a value in place keeping unit and description, and deletes after the question", async () => {
    shell.answer("get_constants", [NDS]);
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    await openSettingsTab("Константы");
    fireEvent.click(screen.getByText("Изм."));
    const input = screen.getByDisplayValue("20");
    fireEvent.input(input, { target: { value: "abc" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(await screen.findByText("Неверное число: «abc»")).toBeTruthy();
    expect(shell.count("save_constant")).toBe(0);
    fireEvent.input(input, { target: { value: "18,5" } });
    fireEvent.keyDown(input, { key: "Enter" });
    await waitFor(() => expect(shell.callsOf("save_constant")).toEqual([{ key: "НДС", value: 18.5, unit: "%", description: "Ставка НДС" }]));
    expect(await screen.findByText("Обновлено")).toBeTruthy();
    fireEvent.click(screen.getByText("Уд."));
    expect(confirm).toHaveBeenCalledWith('Удалить константу "НДС"?');
    await waitFor(() => expect(shell.callsOf("delete_constant")).toEqual([{ key: "НДС" }]));
  });

  it("shows a failed load and an empty list", async () => {
    shell.fail("get_constants", "Ошибка: db locked");
    await openSettingsTab("Константы");
    expect(screen.getByText("Ошибка: db locked")).toBeTruthy();
    expect(screen.getByText("Нет констант. Добавьте первую выше.")).toBeTruthy();
  });
});
