// The drop zone of the cost-price and plan tabs refusing a CSV that holds only its header row.
import { cleanup, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeShell } from "../support/fake_shell";
import { chooseFile, openSettingsTab, productTabsShell, SKUS } from "../pages/settings/support";

let shell: FakeShell;

beforeEach(() => {
  shell = productTabsShell(SKUS);
  shell.answer("save_template_file", "/home/user/Downloads/t.xlsx");
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("a CSV holding only its header row", () => {
  it.each([
    ["Атрибуты товаров", "nm_id;product_name;date;cost_price\n"],
    ["Планы", "date;product_id;plan_metric;value\n"],
  ])("is refused by the %s import before any preview", async (tab, text) => {
    await openSettingsTab(tab);
    chooseFile(new File([text], "header.csv"));
    expect(await screen.findByText("Файл не содержит данных")).toBeTruthy();
    expect(screen.queryByText(/Предпросмотр/)).toBeNull();
  });
});
