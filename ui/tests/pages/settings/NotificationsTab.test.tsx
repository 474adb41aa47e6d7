// The notifications tab's switch, permission and test notification.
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

const constant = (key: string, value: number) => ({ id: 1, key, value, unit: "", description: "" });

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
