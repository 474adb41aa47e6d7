// The cash bridge's rules: money input, the scenario row, the chart, the levers and the week breakdown.
import { describe, expect, it } from "vitest";
import { AXIS_LABEL_Y, chartGeometry } from "../../../../src/pages/finances/cashbridge/forecast/chartGeometry";
import { peakHint, scenarioSummary } from "../../../../src/pages/finances/cashbridge/forecast/peakHint";
import { recommendations } from "../../../../src/pages/finances/cashbridge/forecast/recommendations";
import { waterfallAmount, weekWaterfall } from "../../../../src/pages/finances/cashbridge/forecast/weekWaterfall";
import { cadenceChip, typedDay } from "../../../../src/pages/finances/cashbridge/inputs/recurringRows";
import { parseBps, parseRoubles, percentOfBps, shortKopecks } from "../../../../src/pages/finances/cashbridge/moneyInput";
import { buildScenarioRow, loadInputs, typedHorizon } from "../../../../src/pages/finances/cashbridge/scenarioRow";
import type { CashBridgeScenarioRow } from "../../../../src/pages/finances/cashbridge/types";
import { currentMonday, isStale, weekOfDate } from "../../../../src/pages/finances/cashbridge/weeks";
import { forecast, scenario, week } from "./fixtures";

describe("money and percent inputs", () => {
  it.each([
    ["12 345,67", 1_234_567],
    ["12\u00a0345", 1_234_500],
    ["-500", -50_000],
    ["\u2212500", -50_000],
    ["0.5", 50],
    ["", 0],
    ["abc", 0],
  ])("%j roubles → %d kopecks", (text, kopecks) => expect(parseRoubles(text)).toBe(kopecks));

  it.each([
    ["2,5", 250],
    ["1.234", 123],
    ["-3", 0],
    ["", 0],
  ])("%j %% → %d basis points", (text, bps) => expect(parseBps(text)).toBe(bps));

  it("shows basis points as a percentage and short amounts in thousands", () => {
    expect(percentOfBps(250)).toBe("2.5");
    expect([shortKopecks(123_456_00), shortKopecks(-2_600_00), shortKopecks(999_00)]).toEqual(["123к", "-3к", "999"]);
  });
});

describe("weeks", () => {
  it("puts a date into its week, clamped to the horizon", () => {
    expect([weekOfDate("2025-03-03", "2025-03-09", 4), weekOfDate("2025-03-03", "2025-03-10", 4)]).toEqual([1, 2]);
    expect([weekOfDate("2025-03-03", "2025-01-01", 4), weekOfDate("2025-03-03", "2026-01-01", 4)]).toEqual([1, 4]);
  });

  it("finds the current local Monday and calls an earlier anchor stale", () => {
    expect(currentMonday(new Date(2025, 2, 9, 23, 30))).toBe("2025-03-03"); // a Sunday
    expect(currentMonday(new Date(2025, 2, 3, 0, 5))).toBe("2025-03-03");
    expect(isStale("2025-02-24T00:00:00", "2025-03-03")).toBe(true);
    expect(isStale("2025-03-03", "2025-03-03")).toBe(false);
  });
});

describe("the scenario row", () => {
  const row = scenario() as CashBridgeScenarioRow;
  const result = forecast({ scenario_id: 5, scenario_name: "План А" });
  const build = (edits: Partial<ReturnType<typeof loadInputs>>) => buildScenarioRow(result, row, { ...loadInputs(result, row), ...edits });

  it.each([
    ["40", 26],
    ["0", 8],
    ["5", 5],
    ["", 3],
  ])("horizon %j saves %d", (horizon, saved) => expect(build({ horizon }).horizon_weeks).toBe(saved));

  it("saves no loan without a starting debt, and drops zero withdrawals", () => {
    const extra = [{ key: 1, week_index: 2, amount_kopecks: 100 }];
    expect(build({ loanDebt: 0, extraPayments: extra }).loan_json).toBeNull();
    expect(JSON.parse(build({ loanDebt: 500, loanRateBps: 100, extraPayments: [...extra, { key: 2, week_index: 3, amount_kopecks: 0 }] }).loan_json as string)).toEqual({
      debt_start_kopecks: 500,
      weekly_rate_bps: 100,
      regular_payment_kopecks: 0,
      extra_payments: [{ week_index: 2, amount_kopecks: 100 }],
    });
    expect(build({ withdrawals: [{ key: 3, week_index: 1, amount_kopecks: 0 }] }).accelerated_withdrawals_json).toBeNull();
    expect(build({ withdrawals: [{ key: 3, week_index: 1, amount_kopecks: 0 }, { key: 4, week_index: 2, amount_kopecks: 7 }] }).accelerated_withdrawals_json).toBe(
      '[{"week_index":2,"amount_kopecks":7}]',
    );
  });

  it("saves a fee of 0 as 250, planned outflows with the start date of their week, and the manual opening", () => {
    const saved = build({
      feeBps: 0,
      startWeek: "2025-03-10",
      openingMode: "manual",
      openingBalance: 42,
      outflows: [{ key: 1, label: "Закупка", amount_kopecks: 900, week_index: 3, is_shock: true }],
    });
    expect(saved.accelerated_fee_bps).toBe(250);
    expect(saved.anchor_date).toBe("2025-03-10");
    expect(saved.opening_balance_override_kopecks).toBe(42);
    expect(JSON.parse(saved.planned_outflows_json as string)).toEqual([
      { label: "Закупка", amount_kopecks: 900, due_date: "2025-03-24", category: null, is_shock: true },
    ]);
    expect(build({ openingMode: "dds" }).opening_balance_override_kopecks).toBeNull();
  });

  it("loads the inputs back from the row, and unreadable JSON as nothing", () => {
    const loaded = loadInputs(
      forecast({ scenario_id: 5, first_below_buffer_week: 2 }),
      scenario({
        planned_outflows_json: '[{"label":"Аренда","amount_kopecks":300,"due_date":"2025-03-11","is_shock":false}]',
        loan_json: "{not json",
        accelerated_fee_bps: 0,
        opening_balance_override_kopecks: 10,
      }) as CashBridgeScenarioRow,
    );
    expect(loaded.outflows.map((o) => [o.label, o.week_index])).toEqual([["Аренда", 2]]);
    expect([loaded.loanDebt, loaded.extraPayments, loaded.feeBps, loaded.openingMode, loaded.selectedWeek]).toEqual([0, [], 250, "manual", 2]);
    expect(loadInputs(forecast({ data_freshness: { dds_empty: true, last_bank_import: null, last_wb_sync: null } }), undefined).openingMode).toBe("manual");
  });

  it.each([
    ["0", 8],
    ["30", 26],
    ["x", 8],
    ["-2", 1],
  ])("a horizon typed as %j becomes %d", (text, horizon) => expect(typedHorizon(text)).toBe(horizon));
});

describe("the balance chart", () => {
  it("draws a flat forecast: top = bottom + 1, then the 8 % margin", () => {
    const flat = forecast({ opening_balance_kopecks: 0, cushion_kopecks: 0, goal_kopecks: 0, buffer_kopecks: 0, weeks: [week(1, { closing_kopecks: 0 })] });
    const g = chartGeometry(flat);
    expect(g.points.map((p) => [p.x, p.y])).toEqual([
      [60, 300],
      [780, 300],
    ]);
    expect(g.polyline).toBe("60.0,300.0 780.0,300.0");
    // The cushion sits at 0 too: the top margin is 8 % of a span of 1.
    expect(chartGeometry({ ...flat, cushion_kopecks: 1, goal_kopecks: 1 }).cushionY).toBeCloseTo(20 + (0.08 / 1.08) * 280);
  });

  it("writes a red point's value under it, or above it where it would reach the week names", () => {
    const g = chartGeometry(
      forecast({ opening_balance_kopecks: -15_000_00, buffer_kopecks: 10_000_00, weeks: [week(1, { closing_kopecks: 40_000_00, band: "red" })] }),
    );
    const [start, first] = g.points;
    expect(start.y).toBe(300);
    expect(start.labelY).toBe(291);
    expect(first.labelY).toBe(first.y + 16);
    for (const point of g.points) expect(point.labelY).toBeLessThanOrEqual(AXIS_LABEL_Y - 12);
  });

  it("keeps the buffer line inside the plot under a negative opening, and draws the goal only when set", () => {
    const g = chartGeometry(forecast({ opening_balance_kopecks: -50_000_00, buffer_kopecks: -90_000_00 }));
    expect(g.bufferY).toBe(300);
    expect(g.points[0].band).toBe("yellow");
    expect(g.goalY).toBeNull();
    expect(chartGeometry(forecast({ personal_goal_kopecks: 1, goal_kopecks: 200_000_00 })).goalY).toBeCloseTo(40.74, 1);
  });
});

describe("recommendations", () => {
  const titles = (result: ReturnType<typeof forecast>) => recommendations(result).map((item) => item.title);

  it("names the one discretionary outflow of a breach week, and no shift of it", () => {
    const breach = forecast({
      first_below_buffer_week: 2,
      weeks: [week(1), week(2, { closing_kopecks: 5_000_00, by_line: [{ label: "Реклама", amount_kopecks: -40_000_00, expense_class: "discretionary", is_shock: false }] })],
    });
    expect(titles(breach)).toEqual(["🆓 Вытянуть выплату ВБ раньше", "🆓 Урезать «Реклама»", "💸 Ускоренный вывод / факторинг"]);
    expect(recommendations(breach)[0].text).toMatch(/^Неделя 2 \(02\.03\): не хватает 15\s000 ₽ до буфера/);
  });

  it("adds the largest outflow when it is not the discretionary one", () => {
    const breach = forecast({
      first_below_buffer_week: 1,
      weeks: [
        week(1, {
          by_line: [
            { label: "Реклама", amount_kopecks: -100, expense_class: "discretionary", is_shock: false },
            { label: "Закупка", amount_kopecks: -900, expense_class: "fixed", is_shock: false },
            { label: "Выплата", amount_kopecks: 5000, expense_class: null, is_shock: false },
          ],
        }),
      ],
    });
    expect(titles(breach).slice(1, 3)).toEqual(["🆓 Урезать «Реклама»", "🆓 Сдвинуть «Закупка»"]);
  });

  it("says there is no gap, or to keep reserve from the peaks", () => {
    expect(titles(forecast())).toEqual(["✅ Разрывов на горизонте нет"]);
    const shortfall = recommendations(forecast({ first_below_cushion_week: 2, peak_weeks: [1, 3] }));
    expect(shortfall.map((i) => i.title)).toEqual(["🟡 Копить резерв из пиков"]);
    expect(shortfall[0].text).toContain("весь пик (недели 1, 3)");
  });
});

describe("peak hint and summary", () => {
  it("hints at the largest surplus of the peak weeks only with a shortfall and no breach", () => {
    const peaks = forecast({ first_below_cushion_week: 3, peak_weeks: [1, 2], weeks: [week(1, { surplus_over_cushion_kopecks: 7_000_00 }), week(2, { surplus_over_cushion_kopecks: 9_000_00 })] });
    expect(peakHint(peaks)?.replace(/\u00a0/g, " ")).toBe(
      "💡 Деньги ВБ приходят рывками: на неделях 1, 2 остаток выше подушки (жир до +9 000 ₽). Отложи часть в резерв — пригодится на проседающих неделях.",
    );
    expect(peakHint({ ...peaks, peak_weeks: [2] })).toContain("на неделе 2 остаток");
    expect(peakHint({ ...peaks, first_below_buffer_week: 2 })).toBeNull();
    expect(peakHint({ ...peaks, first_below_cushion_week: null })).toBeNull();
  });

  it("summarises a breach with its week and label", () => {
    expect(scenarioSummary(forecast({ first_below_buffer_week: 3, min_closing_kopecks: 1 }))).toMatchObject({
      breach: "нед. 3 (03.03)",
      status: "🔴 разрыв",
      minimumBelowBuffer: true,
    });
  });
});

const tenths = (share: number) => Math.round(share * 10) / 10;

/** A week that starts and ends below zero. */
const weekBelowZero = week(1, {
  opening_kopecks: -15_000_00,
  closing_kopecks: -14_999_00,
  band: "red",
  by_line: [
    { label: "Выплата", amount_kopecks: 3_000_00, expense_class: null, is_shock: false },
    { label: "Аренда", amount_kopecks: -2_999_00, expense_class: "fixed", is_shock: false },
  ],
});

describe("the week waterfall", () => {
  it("draws a dip below zero down from 0, and marks the band and shocks", () => {
    const rows = weekWaterfall(
      week(1, {
        opening_kopecks: 100,
        closing_kopecks: 50,
        band: "red",
        by_line: [
          { label: "Закупка", amount_kopecks: -300, expense_class: "fixed", is_shock: true },
          { label: "Выплата", amount_kopecks: 250, expense_class: null, is_shock: false },
        ],
      }),
    );
    // The track runs from −200 to 100: 0 stands at two thirds of it.
    expect(rows.map((r) => [r.label, r.kind, tenths(r.left), tenths(r.width)])).toEqual([
      ["Остаток на начало", "open", 66.7, 33.3],
      ["Закупка ⚡", "out", 0, 100],
      ["Выплата", "in", 0, 83.3],
      ["Остаток на конец 🔴", "total", 66.7, 16.7],
    ]);
  });

  it("draws every bar of a week below zero, the balances from 0 down", () => {
    const rows = weekWaterfall(weekBelowZero);
    expect(rows.map((r) => [r.label, tenths(r.left), tenths(r.width)])).toEqual([
      ["Остаток на начало", 0, 100],
      ["Выплата", 0, 20],
      ["Аренда", 0, 20],
      ["Остаток на конец 🔴", 0, 100],
    ]);
    expect(rows.every((r) => r.width > 0)).toBe(true);
  });

  it("keeps a week above zero on a track from 0 to its largest total", () => {
    const rows = weekWaterfall(
      week(1, {
        opening_kopecks: 400,
        closing_kopecks: 300,
        band: "green",
        by_line: [{ label: "Аренда", amount_kopecks: -100, expense_class: "fixed", is_shock: false }],
      }),
    );
    expect(rows.map((r) => [r.left, r.width])).toEqual([
      [0, 100],
      [75, 25],
      [0, 75],
    ]);
  });
});

describe("the week waterfall's figures", () => {
  it("keeps the sign of a start and an end below zero, and signs the lines", () => {
    const rows = weekWaterfall(weekBelowZero);
    expect(rows.map(waterfallAmount)).toEqual(["\u221215\u00a0000", "+3\u00a0000", "\u22122\u00a0999", "\u221214\u00a0999"]);
  });
});

describe("recurring rows", () => {
  it.each([
    ["31", 28],
    ["0", 1],
    ["", 1],
    ["15", 15],
  ])("a day typed as %j becomes %d", (text, day) => expect(typedDay(text)).toBe(day));

  it("reads the cadence chips", () => {
    expect(cadenceChip({ cadence: "monthly_on_day", day_of_month: 28, weeks_per_month: null })).toBe("28-е число");
    expect(cadenceChip({ cadence: "weekly", day_of_month: null, weeks_per_month: null })).toBe("÷нед");
    expect(cadenceChip({ cadence: "monthly_spread", day_of_month: null, weeks_per_month: null })).toBe("÷4.33/нед");
  });
});
