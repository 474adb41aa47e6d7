// The factor tab over the fake shell: when it computes, the bridge and table, errors and no data.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawnCharts, fakeChartLibrary } from "../../../support/fake_charts";
import { FakeShell, settle } from "../../../support/fake_shell";
import { emptyDashboard, openTab } from "../open_tab";
import { factorResult } from "./fixtures";

vi.mock("../../../../src/shared/charts/charts", async (original) => ({
  ...(await original<object>()),
  loadCharts: async () => fakeChartLibrary,
}));

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  emptyDashboard(shell);
  shell.answer("compute_factor_analysis", factorResult);
  drawnCharts.options.length = 0;
  drawnCharts.clicks.clear();
});
afterEach(() => cleanup());

const select = (label: string) => screen.getByLabelText(label, { selector: "select" }) as HTMLSelectElement;

describe("the factor analysis tab", () => {
  it("computes once on entry and again for a SKU, never while another tab is shown", async () => {
    await openTab(shell, "Реклама");
    expect(shell.count("compute_factor_analysis")).toBe(0);
    fireEvent.click(screen.getByRole("tab", { name: "Факторный анализ" }));
    await waitFor(() => expect(shell.count("compute_factor_analysis")).toBe(1));
    const [call] = shell.callsOf("compute_factor_analysis") as Record<string, unknown>[];
    expect(Object.keys(call)).toEqual(["currFrom", "currTo", "prevFrom", "prevTo", "skuId"]);
    expect(call.skuId).toBeNull();
    expect(screen.getByText(new RegExp(`^Curr: ${call.currFrom} — ${call.currTo}$`))).toBeTruthy();
    expect(screen.getByText(new RegExp(`^Prev: ${call.prevFrom} — ${call.prevTo}$`))).toBeTruthy();
    fireEvent.change(select("SKU"), { target: { value: "111" } });
    await waitFor(() => expect(shell.count("compute_factor_analysis")).toBe(2));
    expect((shell.callsOf("compute_factor_analysis")[1] as { skuId: number }).skuId).toBe(111);
  });

  it("draws the bridge, expands the commission on a click and lists its components", async () => {
    await openTab(shell, "Факторный анализ");
    await waitFor(() => expect(drawnCharts.clicks.size).toBe(1));
    expect(screen.getByText("Хранение")).toBeTruthy();
    [...drawnCharts.clicks.values()][0]({ dataIndex: 2 });
    await settle();
    expect(screen.getByRole("button", { name: "▲ Свернуть Комиссию WB" })).toBeTruthy();
    expect(screen.getByText("↳ Вознаграждение ВВ")).toBeTruthy();
    const labels = (drawnCharts.options.at(-1) as { xAxis: { data: string[] } }).xAxis.data;
    expect(labels).toContain("ΔВознаграждение ВВ ▲");
    fireEvent.click(screen.getByRole("button", { name: "▲ Свернуть Комиссию WB" }));
    expect(screen.queryByText("↳ Вознаграждение ВВ")).toBeNull();
  });

  it.each([
    ["an error", () => shell.fail("compute_factor_analysis", "database is locked"), "database is locked"],
    [
      "no data in either period",
      () => shell.answer("compute_factor_analysis", { ...factorResult, data_quality: { prev_has_data: false, curr_has_data: false, warning: null } }),
      "Нет данных за выбранные периоды",
    ],
  ])("shows %s instead of the chart and table", async (_case, arrange, text) => {
    arrange();
    await openTab(shell, "Факторный анализ");
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByText("Сводка по факторам")).toBeNull();
    expect(screen.queryByTestId("chart")).toBeNull();
  });

  it("asks for all four custom dates and calls nothing until then", async () => {
    await openTab(shell, "Факторный анализ");
    await waitFor(() => expect(shell.count("compute_factor_analysis")).toBe(1));
    fireEvent.change(select("Сравнение"), { target: { value: "custom" } });
    expect(await screen.findByText("Заполните все 4 даты для custom-режима (curr: от/до + prev: от/до).")).toBeTruthy();
    expect(shell.count("compute_factor_analysis")).toBe(1);
  });
});
