// The tax tab's reading and writing of its constants, and the notifications tab's switch,
// permission and test notification.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { taxFieldsFrom } from "../../../src/pages/settings/tax";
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

const constant = (key: string, value: number) => ({ id: 1, key, value, unit: "", description: "" });

describe("tax fields from the constants", () => {
  it.each([
    ["no constants", [], { mode: "usn_income", rate: "6", threshold: "", rateBefore: "6", rateAfter: "15", initialRevenue: "0" }],
    ["a mode code out of range", [constant("tax_mode", 5)], { mode: "usn_income" }],
    ["mixed with stored zeros", [constant("tax_mode", 2), constant("Налог", 0), constant("tax_threshold", 0), constant("tax_rate_after", 0)], { mode: "mixed", rate: "0", threshold: "0", rateAfter: "0" }],
    ["an exact crossing of 2", [constant("tax_accurate_transition", 2)], { accurateTransition: false }],
    ["an exact crossing of 1", [constant("tax_accurate_transition", 1)], { accurateTransition: true }],
  ])("%s", (_name, constants, expected) => expect(taxFieldsFrom(constants)).toMatchObject(expected));
});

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

describe("NotificationsTab", () => {
  const pushSwitch = () => screen.getByRole("checkbox") as HTMLInputElement;

  it.each([
    ["missing", [], true],
    ["2", [constant("notif.os_push_enabled", 2)], true],
    ["0", [constant("notif.os_push_enabled", 0)], false],
  ])("shows the switch for a stored value %s", async (_name, constants, on) => {
    shell.answer("get_constants", constants);
    await openSettingsTab("Уведомления");
    expect(pushSwitch().checked).toBe(on);
  });

  it("switching off stores 0 and says so for 3 s; stored zero thresholds show as 0", async () => {
    shell.answer("get_constants", [constant("notif.warning_threshold_rub", 0)]);
    await openSettingsTab("Уведомления");
    expect(screen.getByLabelText("Порог warning, ₽:")).toHaveProperty("value", "0");
    expect(screen.getByLabelText("Порог critical, ₽:")).toHaveProperty("value", "500");
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    fireEvent.click(pushSwitch());
    await settle();
    expect(shell.callsOf("save_constant")).toEqual([
      { key: "notif.os_push_enabled", value: 0, unit: "bool", description: "Отправлять системные push-уведомления при критичных алертах" },
    ]);
    expect(screen.getByText("✓ Системные уведомления выключены")).toBeTruthy();
    vi.advanceTimersByTime(3000);
    expect(screen.queryByText("✓ Системные уведомления выключены")).toBeNull();
  });

  it("a refused permission stops the test; a granted one sends it", async () => {
    shell.answer("plugin:notification|is_permission_granted", false);
    shell.answer("plugin:notification|request_permission", "denied");
    await openSettingsTab("Уведомления");
    expect(screen.getByText("не запрошены")).toBeTruthy();
    fireEvent.click(screen.getByText("📨 Тестовое уведомление"));
    expect(await screen.findByText("❌ ОС отклонила запрос разрешения. Проверьте системные настройки уведомлений.")).toBeTruthy();
    expect(shell.count("plugin:notification|notify")).toBe(0);
    shell.answer("plugin:notification|request_permission", "granted");
    shell.answer("plugin:notification|notify", null);
    fireEvent.click(screen.getByText("Запросить разрешение"));
    await waitFor(() => expect(screen.queryByText("Запросить разрешение")).toBeNull());
    fireEvent.click(screen.getByText("📨 Тестовое уведомление"));
    expect(await screen.findByText("✓ Уведомление отправлено. Проверьте системный центр уведомлений.")).toBeTruthy();
    expect(shell.callsOf("plugin:notification|notify")).toEqual([
      { title: "🚨 Тест: критичное событие", body: "Это тестовое уведомление. Так будет выглядеть алерт когда придёт реальный штраф или антифрод." },
    ]);
  });
});
