// The cost-price tab's line about the profit recompute: each "pnl_recompute" event read into its
// line, and the tab following a save through the events to the updated figures.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { PnlRecomputeNotice } from "../../../src/api/events";
import { recomputeLine } from "../../../src/pages/settings/pnlRecompute";
import type { FakeShell } from "../../support/fake_shell";
import { openSettingsTab, productTabsShell } from "./support";

const notice = (fields: Partial<PnlRecomputeNotice>): PnlRecomputeNotice => ({
  state: "done",
  date_from: null,
  date_to: null,
  error: null,
  ...fields,
});

describe("recomputeLine", () => {
  it.each([
    ["a request", notice({ state: "running" }), "progress", "⏳ Пересчитываем прибыль с новой себестоимостью…"],
    ["a span of days", notice({ date_from: "2024-05-13", date_to: "2024-05-14" }), "success", "✅ Прибыль пересчитана за 13.05.2024 — 14.05.2024: цифры обновлены"],
    ["one day", notice({ date_from: "2024-05-14", date_to: "2024-05-14" }), "success", "✅ Прибыль пересчитана за 14.05.2024: цифры обновлены"],
    ["no stored day", notice({}), "success", "✅ Цифры не изменились: продаж с этих дат в финансовых отчётах ещё нет"],
    ["a failure", notice({ state: "failed", error: "database is locked" }), "error", "Не удалось пересчитать прибыль: database is locked"],
  ])("%s", (_name, given, kind, text) => expect(recomputeLine(given)).toEqual({ kind, text }));
});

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
