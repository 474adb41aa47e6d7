// The settings frame, the formatters it shares, the drop zone and the constants tab.
import { cleanup, fireEvent, render, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTwoStep } from "../../../src/pages/settings/twoStep";
import FileDropZone from "../../../src/shared/FileDropZone";
import { formatBytes, formatDateTimeRu, formatRelativeTime } from "../../../src/shared/format";
import { FakeShell, settle } from "../../support/fake_shell";
import { chooseFile, openSettingsTab, workbookFile } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("formatters", () => {
  it.each([
    [1000, "1000 B"],
    [1536, "1.5 KB"],
    [5 * 1024 * 1024, "5.0 MB"],
    [2_000_000_000, "1.86 GB"],
  ])("formatBytes(%i) = %s", (bytes, text) => expect(formatBytes(bytes)).toBe(text));

  const now = Date.parse("2026-12-15T12:00:00Z");
  const at = (seconds: number) => new Date(now + seconds * 1000).toISOString();
  it.each([
    [at(30), "через <1 мин"],
    [at(-30), "только что"],
    [at(600), "через 10 мин"],
    [at(-2 * 3600), "2 ч назад"],
    [at(3 * 86400), "через 3 дн"],
    ["скоро", "скоро"],
  ])("formatRelativeTime(%s) = %s", (value, text) => expect(formatRelativeTime(value, now)).toBe(text));

  it("writes a date-time in the Russian form of local time, and leaves other text alone", () => {
    expect(formatDateTimeRu("2026-03-05T14:07:00")).toBe("05.03.2026, 14:07");
    expect(formatDateTimeRu("никогда")).toBe("никогда");
  });
});

describe("two-step buttons", () => {
  it("runs on the second press only, and arming another action disarms the first", () => {
    const steps = createTwoStep<"restore" | "delete">();
    expect(steps.press("restore")).toBe(false);
    expect(steps.press("delete")).toBe(false);
    expect(steps.isArmed("restore")).toBe(false);
    expect(steps.press("delete")).toBe(true);
    expect(steps.armed()).toBeNull();
  });
});

describe("FileDropZone", () => {
  function zone() {
    const parsed = vi.fn();
    const cleared = vi.fn();
    render(() => <FileDropZone accept=".xlsx,.xls" onParsed={parsed} onClear={cleared} />);
    return { parsed, cleared };
  }

  it.each([
    ["a.txt", "Неподдерживаемый формат: .txt"],
    ["README", "Неподдерживаемый формат: .readme"],
  ])("refuses %s with %s", async (name, text) => {
    const { parsed } = zone();
    chooseFile(new File(["x"], name));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(parsed).not.toHaveBeenCalled();
  });

  it("reports a workbook with only a header as holding no data", async () => {
    const { parsed } = zone();
    chooseFile(workbookFile("empty.xlsx", [["nm_id", "cost_price"]]));
    expect(await screen.findByText("Файл не содержит данных")).toBeTruthy();
    expect(parsed).not.toHaveBeenCalled();
  });

  it("hands over the rows each time the same file is chosen, shows its size, and forgets it on remove", async () => {
    const { parsed, cleared } = zone();
    const file = new File([`nm_id,cost_price\n1,2\n${"x".repeat(1536 - 21)}`], "prices.csv");
    expect(file.size).toBe(1536);
    chooseFile(file);
    await waitFor(() => expect(parsed).toHaveBeenCalledTimes(1));
    expect(screen.getByText("1.5 KB")).toBeTruthy();
    expect({ ...parsed.mock.calls[0][0][0] }).toEqual({ nm_id: "1", cost_price: "2" });
    expect(parsed.mock.calls[0][1]).toBe("prices.csv");
    chooseFile(file);
    await waitFor(() => expect(parsed).toHaveBeenCalledTimes(2));
    fireEvent.click(screen.getByTitle("Убрать файл"));
    expect(cleared).toHaveBeenCalledTimes(1);
    expect(screen.queryByText("prices.csv")).toBeNull();
  });
});

describe("SettingsPage", () => {
  it("shows nine tabs and always opens on the constants", async () => {
    await openSettingsTab("Планы");
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual([
      "Константы",
      "Налогообложение",
      "Атрибуты товаров",
      "Поставки",
      "Планы",
      "Уведомления",
      "Шаблоны ответов",
      "База данных",
      "Экспорт",
    ]);
    expect(screen.getByText("Плановые значения")).toBeTruthy();
    cleanup();
    await openSettingsTab("Константы");
    expect(screen.getByRole("tab", { selected: true }).textContent).toBe("Константы");
    expect(screen.getByText("Глобальные константы")).toBeTruthy();
  });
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
