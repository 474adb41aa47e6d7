// The cost-price tab following a save through the profit recompute's events to the updated figures.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeShell } from "../../support/fake_shell";
import { notice, openSettingsTab, productTabsShell } from "./support";

describe("the cost-price tab", () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = productTabsShell();
  });
  afterEach(cleanup);

  it("says the profit is recomputed after a save, then that the figures are updated or why not", async () => {
    await openSettingsTab("Атрибуты товаров");
    expect(screen.queryByTestId("pnl-recompute")).toBeNull();
    const [skuSelect] = screen.getAllByRole("combobox");
    fireEvent.change(skuSelect, { target: { value: "101" } });
    fireEvent.input(screen.getByPlaceholderText("350"), { target: { value: "120" } });
    fireEvent.click(screen.getByText("Сохранить"));
    await waitFor(() => expect(shell.count("save_product_attribute")).toBe(1));
    shell.emit("pnl_recompute", notice({ state: "running" }));
    expect((await screen.findByTestId("pnl-recompute")).textContent).toBe("⏳ Пересчитываем прибыль с новой себестоимостью…");
    shell.emit("pnl_recompute", notice({ date_from: "2024-05-13", date_to: "2024-05-14" }));
    await screen.findByText("✅ Прибыль пересчитана за 13.05.2024 — 14.05.2024: цифры обновлены");
    shell.emit("pnl_recompute", notice({ state: "failed", error: "refused" }));
    await screen.findByText("Не удалось пересчитать прибыль: refused");
  });

  it("stops listening when the tab closes", async () => {
    await openSettingsTab("Атрибуты товаров");
    await waitFor(() => expect(shell.listeners("pnl_recompute")).toBe(1));
    cleanup();
    await waitFor(() => expect(shell.listeners("pnl_recompute")).toBe(0));
  });
});
