// The SKU select's options: made once per product list and moved into each filter bar drawn.
import { cleanup, fireEvent, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { skuOptions } from "../../../src/pages/dashboard/skuOptions";
import { FakeShell, settle } from "../../support/fake_shell";
import { emptyDashboard, openTab } from "./open_tab";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  emptyDashboard(shell);
});
afterEach(() => cleanup());

const skuSelect = () => screen.getByLabelText("SKU", { selector: "select" }) as HTMLSelectElement;
const listed = () => [...skuSelect().options].map((option) => [option.value, option.text]);

describe("the SKU options", () => {
  it("are made once for a product list and anew for another", () => {
    const skus = [
      { nm_id: 7, name: "Кружка <b>" },
      { nm_id: 8, name: "Блюдце" },
    ];
    const options = skuOptions(skus);
    expect(options.map((option) => [option.value, option.text, option.selected])).toEqual([
      ["7", "Кружка <b> (7)", false],
      ["8", "Блюдце (8)", false],
    ]);
    expect(skuOptions(skus)).toBe(options);
    expect(skuOptions([...skus])[0]).not.toBe(options[0]);
  });

  it("are listed once each in the bar drawn again on coming back, which shows the chosen product", async () => {
    await openTab(shell, "Ежедневный");
    const all = [
      ["", "Все товары"],
      ["111", "Кроссовки (111)"],
      ["222", "Кеды (222)"],
    ];
    expect(listed()).toEqual(all);
    fireEvent.change(skuSelect(), { target: { value: "222" } });
    for (const [away, back] of [["Склад", "Паттерны"], ["🔴 Сегодня", "Ежедневный"]]) {
      fireEvent.click(screen.getByRole("tab", { name: away }));
      await settle();
      fireEvent.click(screen.getByRole("tab", { name: back }));
      await settle();
      expect(listed()).toEqual(all);
      expect(skuSelect().value).toBe("222");
    }
  });
});
