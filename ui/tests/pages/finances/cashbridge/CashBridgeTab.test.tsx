// The cash bridge workspace against the fake shell: scenario management, roll forward, stress,
// the forecast view's banners and the inputs' commands.
import { cleanup, fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import CashBridgeTab from "../../../../src/pages/finances/cashbridge/CashBridgeTab";
import type { PayoutRow } from "../../../../src/pages/finances/cashbridge/types";
import { currentMonday, dottedDate } from "../../../../src/pages/finances/cashbridge/weeks";
import { FakeShell } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { plain } from "../ledger_fixtures";
import { forecast, scenario, week } from "./fixtures";

let shell: FakeShell;
beforeEach(() => {
  shell = new FakeShell();
  shell.answer("compute_cash_bridge", forecast());
  shell.answer("cash_bridge_list_scenarios", []);
  shell.answer("cash_bridge_list_recurring", []);
  shell.answer("cash_bridge_check_alerts", []);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function open() {
  renderPageAt("/finances", CashBridgeTab);
  await screen.findByText("🔄 Пересчитать");
}

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const toast = () => plain(screen.getByTestId("toast").textContent);

/** A saved scenario with the given anchor, listed and computed. */
function saved(anchor = currentMonday(), fields: Record<string, unknown> = {}) {
  shell.answer("compute_cash_bridge", forecast({ scenario_id: 5, scenario_name: "План А", anchor_date: anchor, ...fields }));
  shell.answer("cash_bridge_list_scenarios", [scenario()]);
}

describe("the workspace", () => {
  it("offers the draft alone, and recalculating saves it as id 0 and selects the answer", async () => {
    await open();
    expect(shell.callsOf("compute_cash_bridge")).toEqual([{ scenarioId: null, stressPct: null }]);
    const select = screen.getByLabelText("Сценарий") as HTMLSelectElement;
    expect(Array.from(select.options).map((o) => o.text)).toEqual(["Базовый (черновик)"]);
    expect([button("✏️").disabled, button("✏️").title, button("🗑").disabled, button("🗑").title]).toEqual([
      true,
      "Сначала сохрани сценарий",
      true,
      "Черновик нельзя удалить",
    ]);
    expect(screen.queryByText(/Прокрутить к/)).toBeNull();

    shell.answer("cash_bridge_save_scenario", 5);
    saved("2025-03-03");
    fireEvent.click(button("🔄 Пересчитать"));
    await waitFor(() => expect(shell.count("cash_bridge_list_scenarios")).toBe(2));
    const row = shell.callsOf("cash_bridge_save_scenario")[0] as { scenario: Record<string, unknown> };
    expect(row.scenario).toMatchObject({ id: 0, name: "Базовый", horizon_weeks: 3, anchor_date: "2025-03-03", accelerated_fee_bps: 250 });
    expect(shell.callsOf("compute_cash_bridge")).toEqual([
      { scenarioId: null, stressPct: null },
      { scenarioId: 5, stressPct: null },
    ]);
    expect(shell.count("cash_bridge_list_recurring")).toBe(2);
    expect(shell.count("cash_bridge_check_alerts")).toBe(1);
    expect(toast()).toBe("Пересчитано ✓");
    await screen.findByText(/сценарий «План А»/);
  });

  it("shows the toasts for 3 s and errors for 6 s", async () => {
    await open();
    vi.useFakeTimers();
    shell.fail("cash_bridge_save_scenario", "диск полон");
    fireEvent.click(button("📸 Сохранить"));
    await vi.waitFor(() => expect(screen.getByTestId("toast").textContent).toBe("диск полон"));
    vi.advanceTimersByTime(5900);
    expect(screen.queryByTestId("toast")).not.toBeNull();
    vi.advanceTimersByTime(200);
    expect(screen.queryByTestId("toast")).toBeNull();
    expect(shell.count("cash_bridge_check_alerts")).toBe(0);
  });

  it("rolls a stale saved scenario forward to the current Monday", async () => {
    saved("2020-01-06");
    await open();
    expect(screen.getByTestId("roll-chip").className).toMatch(/chipWarn/);
    shell.answer("cash_bridge_roll_forward", { id: 5, anchor_date: "2025-03-10T00:00:00" });
    fireEvent.click(button(`🔄 Прокрутить к ${dottedDate(currentMonday())}`));
    await waitFor(() => expect(screen.getByTestId("toast").textContent).toBe("Прогноз сдвинут на 10.03.2025 (Пн)"));
    expect(shell.callsOf("cash_bridge_roll_forward")).toEqual([{ scenarioId: 5 }]);
    expect(shell.count("cash_bridge_check_alerts")).toBe(1);
  });

  it("creates a copy under a new name, renames, and deletes back to the fallback", async () => {
    saved();
    await open();
    shell.answer("cash_bridge_save_scenario", 6);
    fireEvent.click(button("＋"));
    const name = screen.getByLabelText("Имя сценария") as HTMLInputElement;
    expect(name.value).toBe("Сценарий 2");
    fireEvent.input(name, { target: { value: "  Осень " } });
    fireEvent.keyDown(name, { key: "Enter" });
    await waitFor(() => expect(toast()).toBe("Создан сценарий «Осень»"));
    expect((shell.callsOf("cash_bridge_save_scenario")[0] as { scenario: { id: number; name: string } }).scenario).toMatchObject({ id: 0, name: "Осень" });

    fireEvent.click(button("✏️"));
    fireEvent.input(screen.getByLabelText("Имя сценария"), { target: { value: "" } });
    expect(button("Сохранить").disabled).toBe(true);
    fireEvent.keyDown(screen.getByLabelText("Имя сценария"), { key: "Escape" });
    expect(screen.queryByLabelText("Имя сценария")).toBeNull();

    shell.answer("cash_bridge_delete_scenario", null);
    fireEvent.click(button("🗑"));
    expect(screen.getByText("«План А» будет удалён безвозвратно.")).toBeTruthy();
    fireEvent.click(button("Удалить"));
    await waitFor(() => expect(toast()).toBe("Сценарий удалён"));
    expect(shell.callsOf("cash_bridge_delete_scenario")).toEqual([{ id: 5 }]);
    expect(shell.callsOf("compute_cash_bridge").at(-1)).toEqual({ scenarioId: null, stressPct: null });
  });

  it("shows the stress result above 0 and warns without an assumption", async () => {
    saved();
    await open();
    fireEvent.change(screen.getByLabelText("Сценарий"), { target: { value: "5" } });
    fireEvent.click(button("🧪 Стресс-тест"));
    const slider = screen.getByLabelText("Просадка продаж") as HTMLInputElement;
    expect([slider.min, slider.max, slider.step]).toEqual(["0", "50", "5"]);
    expect(screen.getByText(/в сценарии нет «допущения»/)).toBeTruthy();
    shell.answer("compute_cash_bridge", forecast({ scenario_id: 5, min_closing_kopecks: 1_000_00, first_below_buffer_week: 2 }));
    fireEvent.input(slider, { target: { value: "20" } });
    const banner = await screen.findByTestId("stress-banner");
    expect(shell.callsOf("compute_cash_bridge").at(-1)).toEqual({ scenarioId: 5, stressPct: 20 });
    expect(plain(banner.textContent)).toContain("Стресс-тест: продажи −20%");
    expect(plain(banner.textContent)).toContain("Минимум за горизонт: 100 000 ₽ → 1 000 ₽ · разрыв: нет → нед. 2");
    expect(screen.getByTestId("breach-banner")).toBeTruthy();
  });

  it("keeps only the newest forecast when answers arrive out of order", async () => {
    saved();
    shell.answer("cash_bridge_list_scenarios", [scenario(), scenario({ id: 6, name: "План Б" })]);
    await open();
    const held = shell.hold("compute_cash_bridge");
    const select = screen.getByLabelText("Сценарий");
    fireEvent.change(select, { target: { value: "6" } });
    fireEvent.change(select, { target: { value: "5" } });
    held.release(forecast({ scenario_id: 6, scenario_name: "План Б" }));
    held.release(forecast({ scenario_id: 5, scenario_name: "Последний" }));
    await screen.findByText(/сценарий «Последний»/);
    expect(screen.queryByText(/сценарий «План Б»/)).toBeNull();
  });
});

describe("the forecast view", () => {
  it("names a week-3 buffer breach with its five levers", async () => {
    shell.answer(
      "compute_cash_bridge",
      forecast({ first_below_buffer_week: 3, weeks: [week(1), week(2), week(3, { closing_kopecks: 5_000_00, band: "red" })] }),
    );
    await open();
    const banner = screen.getByTestId("breach-banner");
    expect(plain(banner.textContent)).toContain("Пробой операционного буфера на неделе 3 (03.03)");
    expect(banner.querySelectorAll("span")).toHaveLength(5);
    expect(screen.queryByTestId("cushion-banner")).toBeNull();
    expect(screen.getByTestId("balance-chart").querySelectorAll("circle")).toHaveLength(4);
    expect(plain(screen.getByTestId("waterfall").textContent)).toContain("Из чего складывается остаток · неделя 3");
  });

  it("shows a cushion shortfall, and the goal only when set", async () => {
    shell.answer("compute_cash_bridge", forecast({ first_below_cushion_week: 2 }));
    await open();
    expect(plain(screen.getByTestId("cushion-banner").textContent)).toContain("Сезонный резерв не набран");
    expect(screen.queryByTestId("goal-card")).toBeNull();
    expect(screen.queryByTestId("goal-line")).toBeNull();
    cleanup();
    shell.answer("compute_cash_bridge", forecast({ personal_goal_kopecks: 10_000_00, goal_kopecks: 60_000_00, goal_reached_week: 2 }));
    await open();
    expect(plain(screen.getByTestId("goal-card").textContent)).toContain("достигнута на нед. 2");
    expect(screen.getByTestId("goal-line")).toBeTruthy();
  });

  it("lists the single no-gap item", async () => {
    await open();
    expect(within(screen.getByTestId("recommendations")).getAllByRole("listitem").map((li) => li.querySelector("b")!.textContent)).toEqual([
      "✅ Разрывов на горизонте нет",
    ]);
    expect(screen.getByText("🟢 Подушка набрана")).toBeTruthy();
  });

  it("gives no all-clear on a cushion of 0", async () => {
    shell.answer("compute_cash_bridge", forecast({ buffer_kopecks: 0, reserve_kopecks: 0, cushion_kopecks: 0 }));
    await open();
    expect(screen.queryByText(/Подушка набрана|Разрывов на горизонте нет/)).toBeNull();
    expect(screen.getByText("⚪ Подушка не задана")).toBeTruthy();
    expect(within(screen.getByTestId("recommendations")).getByText("⚪ Задайте буфер и резерв")).toBeTruthy();
  });
});

describe("the inputs", () => {
  it("shows the fee chip of a withdrawal and saves the typed amount in kopecks", async () => {
    await open();
    fireEvent.click(button("+ Досрочный вывод ВБ"));
    fireEvent.change(screen.getByLabelText("Досрочный вывод"), { target: { value: "100 000" } });
    expect(plain(screen.getByTestId("fee-chip").textContent)).toBe("−2 500 ₽");
    fireEvent.change(screen.getByLabelText("Операционный буфер"), { target: { value: "12 345,67" } });
    shell.answer("cash_bridge_save_scenario", 5);
    fireEvent.click(button("📸 Сохранить"));
    await waitFor(() => expect(shell.count("cash_bridge_save_scenario")).toBe(1));
    const saved = (shell.callsOf("cash_bridge_save_scenario")[0] as { scenario: Record<string, unknown> }).scenario;
    expect(saved.buffer_kopecks).toBe(1_234_567);
    expect(saved.accelerated_withdrawals_json).toBe('[{"week_index":1,"amount_kopecks":10000000}]');
  });

  it("detects recurring outflows: nothing found, then a candidate added as detected", async () => {
    await open();
    shell.answer("detect_recurring_now", []);
    fireEvent.click(button("🔍 Найти регулярные из ДДС"));
    await screen.findByText("Кандидатов не найдено.");
    expect(toast()).toBe("Регулярных оттоков в истории ДДС не найдено");

    shell.answer("detect_recurring_now", [
      { label: "Аренда", counterparty: "ООО Дом", category: null, amount_kopecks: -50_000_00, cadence: { kind: "monthly_on_day", day_of_month: 5 }, expense_class: "fixed", confidence: 0.83 },
    ]);
    fireEvent.click(button("🔍 Найти регулярные из ДДС"));
    await screen.findByText("Найдено в истории — добавьте нужные:");
    shell.answer("cash_bridge_save_recurring", 9);
    fireEvent.click(button("+ Добавить"));
    await waitFor(() => expect(shell.count("cash_bridge_save_recurring")).toBe(1));
    expect(shell.callsOf("cash_bridge_save_recurring")[0]).toEqual({
      recurring: {
        id: 0,
        seller_id: 0,
        label: "Аренда",
        counterparty: "ООО Дом",
        category: null,
        amount_kopecks: 50_000_00,
        cadence: "monthly_on_day",
        day_of_month: 5,
        weeks_per_month: null,
        expense_class: "fixed",
        source: "detected",
        confidence: 0.83,
        active: true,
        created_at: "",
      },
    });
    await waitFor(() => expect(screen.queryByText("+ Добавить")).toBeNull());
    expect(shell.count("cash_bridge_list_recurring")).toBeGreaterThanOrEqual(2);
  });

  it("adds a manual row with its day clamped to 28, and refuses an empty name", async () => {
    await open();
    fireEvent.click(button("+ Добавить вручную"));
    fireEvent.click(button("Добавить"));
    expect(toast()).toBe("Укажите название регулярного оттока");
    const form = screen.getByTestId("manual-form");
    fireEvent.input(within(form).getByLabelText("Название"), { target: { value: " Бухгалтер " } });
    fireEvent.change(within(form).getByLabelText("Периодичность"), { target: { value: "monthly_on_day" } });
    fireEvent.change(within(form).getByLabelText("День месяца"), { target: { value: "31" } });
    shell.answer("cash_bridge_save_recurring", 3);
    const row = { id: 3, seller_id: 0, label: "Бухгалтер", counterparty: null, category: null, amount_kopecks: 0, cadence: "monthly_on_day", day_of_month: 28, weeks_per_month: null, expense_class: "floating_mandatory", source: "manual", confidence: null, active: true, created_at: "" };
    shell.answer("cash_bridge_list_recurring", [row]);
    fireEvent.click(button("Добавить"));
    await screen.findByText("28-е число");
    expect(shell.callsOf("cash_bridge_save_recurring")[0]).toMatchObject({ recurring: { id: 0, label: "Бухгалтер", day_of_month: 28, source: "manual" } });
    expect(screen.queryByTestId("manual-form")).toBeNull();
  });

  it("fills the payouts from the ledger, marks an edited one manual, and reports a thin reserve history", async () => {
    await open();
    shell.answer("suggest_wb_payouts_from_dds", [{ week_index: 2, amount_kopecks: 7_000_00, source: "accrued" }]);
    fireEvent.click(button("⬇ Из ДДС"));
    await waitFor(() => expect(toast()).toBe("Выплаты ВБ взяты из ДДС — нажмите «Пересчитать», чтобы применить"));
    const table = screen.getByTestId("payouts");
    expect(plain(table.querySelector("tbody")!.textContent)).toBe("Н2 · 02.03факт");
    fireEvent.change(within(table).getByLabelText("Выплата Н2"), { target: { value: "8000" } });
    expect(plain(table.querySelector("tbody")!.textContent)).toBe("Н2 · 02.03вручную");

    shell.answer("cash_bridge_suggest_reserve", { reserve_kopecks: 0, months_analyzed: 2, basis: "2 месяца" });
    fireEvent.click(button("Подсказать"));
    await waitFor(() => expect(toast()).toBe("Мало истории расходов для калибровки — задайте резерв вручную"));
    expect(screen.getByText("2 месяца")).toBeTruthy();
  });

  it.each<[string, PayoutRow[], PayoutRow[]]>([
    [
      "with no schedule of the seller's own, every week",
      [1, 2, 3].map((index) => ({ week_index: index, amount_kopecks: 0, source: "assumption" })),
      [1, 2, 3].map((index) => ({ week_index: index, amount_kopecks: 15_000_00, source: "assumption" })),
    ],
    [
      "over a filled schedule, only the assumed weeks",
      [
        { week_index: 1, amount_kopecks: 5_000_00, source: "accrued" },
        { week_index: 2, amount_kopecks: 7_000_00, source: "manual" },
        { week_index: 3, amount_kopecks: 2_000_00, source: "assumption" },
      ],
      [
        { week_index: 1, amount_kopecks: 5_000_00, source: "accrued" },
        { week_index: 2, amount_kopecks: 7_000_00, source: "manual" },
        { week_index: 3, amount_kopecks: 15_000_00, source: "assumption" },
      ],
    ],
  ])("saves a typed sales assumption %s", async (_name, payouts, saved) => {
    shell.answer("compute_cash_bridge", forecast({ wb_payouts: payouts }));
    await open();
    fireEvent.change(screen.getByLabelText("Допущение продаж ВБ / нед"), { target: { value: "15 000" } });
    shell.answer("cash_bridge_save_scenario", 5);
    fireEvent.click(button("🔄 Пересчитать"));
    await waitFor(() => expect(shell.count("cash_bridge_save_scenario")).toBe(1));
    const { scenario: row } = shell.callsOf("cash_bridge_save_scenario")[0] as { scenario: Record<string, unknown> };
    expect(row.sales_assumption_kopecks_per_week).toBe(15_000_00);
    expect(JSON.parse(row.wb_payouts_json as string)).toEqual(saved);
  });

  it("reports a failed balance read with its prefix", async () => {
    await open();
    shell.fail("get_account_balance", "нет токена");
    fireEvent.click(button("⬇ Из баланса ВБ"));
    await waitFor(() => expect(toast()).toBe("Не удалось получить баланс ВБ: нет токена"));
  });

  it("suggests nothing from a balance the marketplace did not give", async () => {
    await open();
    shell.answer("get_account_balance", { currency: "", current: null, for_withdraw: 0 });
    fireEvent.click(button("⬇ Из баланса ВБ"));
    await waitFor(() => expect(toast()).toBe("Не удалось получить баланс ВБ: маркетплейс не сообщил баланс"));
    expect(shell.count("suggest_wb_payouts")).toBe(0);
  });

  it("suggests nothing from a balance without the amount to withdraw", async () => {
    await open();
    shell.answer("get_account_balance", { currency: "RUB", current: 10, for_withdraw: null });
    fireEvent.click(button("⬇ Из баланса ВБ"));
    await waitFor(() => expect(toast()).toBe("Не удалось получить баланс ВБ: маркетплейс не сообщил сумму к выводу"));
    expect(shell.count("suggest_wb_payouts")).toBe(0);
  });
});
