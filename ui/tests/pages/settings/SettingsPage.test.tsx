// The settings page's frame: its tabs.
import { cleanup, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell } from "../../support/fake_shell";
import { openSettingsTab } from "./support";

// The page talks to the native side as it mounts.
beforeEach(() => {
  new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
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
