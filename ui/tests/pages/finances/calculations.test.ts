// The finance page's pure computations: bucket keys, presets, money formats, the category tree,
// KPI deltas and paging.
import { describe, expect, it } from "vitest";
import { bucketLabel, bucketRange } from "../../../src/pages/finances/shared/buckets";
import { categoryChoices } from "../../../src/pages/finances/shared/categories";
import { signedAmount } from "../../../src/pages/finances/shared/directions";
import { compactAmount, exactMoney, signedCompact } from "../../../src/pages/finances/shared/money";
import { presetPeriod } from "../../../src/pages/finances/shared/period";
import type { DdsCategoryRow } from "../../../src/pages/finances/shared/types";
import { pageAllSelected, pageCount, pageRows, togglePage } from "../../../src/pages/finances/journal/paging";
import { kpiDelta } from "../../../src/pages/finances/overview/kpi";
import { inZones } from "../../support/time_zones";
import { categories, plain } from "./ledger_fixtures";


describe("bucket keys", () => {
  it.each([
    ["2025", "year", "2025", { from: "2025-01-01", to: "2025-12-31" }],
    ["2025-Q1", "quarter", "2025 Q1", { from: "2025-01-01", to: "2025-03-31" }],
    ["2024-Q4", "quarter", "2024 Q4", { from: "2024-10-01", to: "2024-12-31" }],
    ["2025-03-03", "week", "03.03", { from: "2025-03-03", to: "2025-03-09" }],
    ["2024-12-30", "week", "30.12", { from: "2024-12-30", to: "2025-01-05" }],
    ["2025-03", "month", "Мар 25", { from: "2025-03-01", to: "2025-03-31" }],
    ["2024-02", "month", "Фев 24", { from: "2024-02-01", to: "2024-02-29" }],
    ["2025-13", "month", "2025-13", null],
    ["неизвестно", "month", "неизвестно", null],
  ] as const)("%s under %s reads %s", (key, groupBy, label, range) => {
    expect(bucketLabel(key, groupBy)).toBe(label);
    expect(bucketRange(key, groupBy)).toEqual(range);
  });
});

describe("period presets on the local calendar", () => {
  it("the month preset at 01:00 on the 1st still gives that month", () =>
    inZones(["Asia/Tokyo", "America/New_York", "Europe/Moscow"], () => {
      const now = new Date(2025, 2, 1, 1, 0);
      expect(presetPeriod("month", now)).toEqual({ from: "2025-03-01", to: "2025-03-31", groupBy: "month", preset: "month" });
    }));

  it.each([
    ["quarter", new Date(2025, 4, 15), { from: "2025-04-01", to: "2025-06-30", groupBy: "month" }],
    ["quarter", new Date(2025, 11, 31, 23, 30), { from: "2025-10-01", to: "2025-12-31", groupBy: "month" }],
    ["year", new Date(2024, 1, 29), { from: "2024-01-01", to: "2024-12-31", groupBy: "month" }],
    ["all", new Date(2024, 1, 29), { from: "1970-01-01", to: "2100-12-31", groupBy: "year" }],
  ] as const)("%s on %s", (preset, now, expected) => expect(presetPeriod(preset, now)).toMatchObject({ ...expected, preset }));
});

describe("money formats", () => {
  it.each([
    [1_250_000, "kpi", "1,25 млн"],
    [12_345, "kpi", "12,3K"],
    [9_999, "kpi", "9 999"],
    [999, "kpi", "999"],
    [0.004, "kpi", "0"],
    [-12_345, "kpi", "\u221212,3K"],
    [1_500, "counterparty", "1,5 тыс."],
    [2_000_000, "counterparty", "2 млн"],
    [0.001, "openAmounts", "0"],
    [1_234_567, "openAmounts", "1,23 млн"],
    [0.004, "pnl", "—"],
    [-0.004, "pnl", "—"],
    [-25_000, "pnl", "\u221225K"],
    [0, "accounts", "0"],
  ] as const)("%s in the %s style reads %s", (value, style, text) => expect(plain(compactAmount(value, style))).toBe(text));

  it("signs compact amounts, exact amounts and list amounts with U+2212", () => {
    expect([signedCompact(0, "accounts"), signedCompact(50, "accounts"), signedCompact(-500, "counterparty")]).toEqual(["+0", "+50", "\u2212500"]);
    expect([exactMoney(1234.5), exactMoney(-0.5), exactMoney(-0.004)].map(plain)).toEqual(["1 234,50 ₽", "\u22120,50 ₽", "0,00 ₽"]);
    expect([signedAmount("income", 10), signedAmount("expense", 10), signedAmount("transfer", 10)]).toEqual(["+10,00", "\u221210,00", "10,00"]);
  });
});

describe("the category picker's tree", () => {
  const loneIncomeRoot: DdsCategoryRow[] = [
    { id: 1, parent_id: null, name: "Доходы", flow_type: "income", pnl_group: "Revenue", sort_order: 10 },
    { id: 2, parent_id: null, name: "Расходы", flow_type: "expense", pnl_group: "Variable", sort_order: 20 },
    { id: 3, parent_id: 2, name: "Аренда", flow_type: null, pnl_group: null, sort_order: 10 },
  ];

  it("offers an income root without children as an option of its own", () => {
    expect(categoryChoices(loneIncomeRoot, "income")).toEqual([{ kind: "option", id: 1, name: "Доходы" }]);
  });

  it("makes a root with matching children a group (children inherit the root's flow), and keeps list order", () => {
    expect(categoryChoices(categories, "expense")).toEqual([
      { kind: "group", name: "Переменные", options: [{ id: 21, name: "Логистика" }, { id: 22, name: "Реклама" }] },
    ]);
    expect(categoryChoices(categories).map((choice) => choice.name)).toEqual(["Выручка", "Переменные"]);
  });
});

describe("KPI deltas", () => {
  it.each([
    [100, 0.005, false, null],
    [100, null, false, null],
    [80, 100, true, { text: "▼ -20.0%", good: true }],
    [120, 100, true, { text: "▲ +20.0%", good: false }],
    [100, 100, false, { text: "▲ +0.0%", good: true }],
    [-50, -100, false, { text: "▲ +50.0%", good: true }],
  ])("%s against %s (inverted %s)", (value, previous, inverted, delta) => expect(kpiDelta(value, previous, inverted)).toEqual(delta));
});

describe("paging and selection", () => {
  const ids = Array.from({ length: 120 }, (_, index) => index + 1);

  it("120 rows give three pages, the last with 20", () => {
    expect(pageCount(120)).toBe(3);
    expect(pageCount(0)).toBe(1);
    expect(pageRows(ids, 3)).toHaveLength(20);
    expect(pageRows(ids, 2)[0]).toBe(51);
  });

  it("the header box of a fully selected page drops only that page's ids", () => {
    const page1 = pageRows(ids, 1);
    const selected = new Set([...page1, 51, 52, 53]);
    expect(pageAllSelected(page1, selected)).toBe(true);
    expect([...togglePage(page1, selected)]).toEqual([51, 52, 53]);
    expect(togglePage(page1, new Set([1])).size).toBe(50);
    expect(pageAllSelected([], new Set())).toBe(false);
  });
});
