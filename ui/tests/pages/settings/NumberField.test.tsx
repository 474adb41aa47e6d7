// Typed numbers of the settings forms: the cost-price, plan and constants forms and their row
// editors, and the tax fields, save the number as written or nothing, naming the refusal beside
// the field.
import { cleanup, fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { taxWrites, INITIAL_TAX_FIELDS } from "../../../src/pages/settings/tax";
import { type FakeShell, settle } from "../../support/fake_shell";
import { answerPlans, openSettingsTab, productTabsShell } from "./support";

let shell: FakeShell;
beforeEach(() => {
  shell = productTabsShell();
  for (const command of ["save_product_attribute", "save_plan_value", "save_constant"]) shell.answer(command, null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

type Form = "cost price" | "plan" | "constant";

/** Each form with what it needs besides its number, the placeholder of its number field, its
 * command and the success line a save shows. */
const FORMS: Record<Form, { tab: string; fill: () => void; placeholder: string; command: string; saved: string }> = {
  "cost price": {
    tab: "Атрибуты товаров",
    fill: () => fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "101" } }),
    placeholder: "350",
    command: "save_product_attribute",
    saved: "Себестоимость сохранена",
  },
  plan: {
    tab: "Планы",
    fill: () => {
      fireEvent.input(screen.getByLabelText("Дата"), { target: { value: "2026-01-30" } });
      fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "101" } });
    },
    placeholder: "100",
    command: "save_plan_value",
    saved: "План сохранён",
  },
  constant: {
    tab: "Константы",
    fill: () => fireEvent.change(screen.getByRole("combobox"), { target: { value: "Налог" } }),
    placeholder: "7",
    command: "save_constant",
    saved: "Константа сохранена",
  },
};
const ALL_FORMS = Object.keys(FORMS) as Form[];

/** The text shown beside a field, through the field's own description. */
const besideField = (input: HTMLElement) => {
  const id = input.getAttribute("aria-describedby");
  return id === null ? null : (document.getElementById(id)?.textContent ?? null);
};

async function typeAndSave(form: Form, text: string) {
  await openSettingsTab(FORMS[form].tab);
  FORMS[form].fill();
  const input = screen.getByPlaceholderText(FORMS[form].placeholder);
  expect(input).toHaveProperty("type", "text");
  fireEvent.input(input, { target: { value: text } });
  fireEvent.click(screen.getByRole("button", { name: "Сохранить" }));
  await settle();
  return input;
}

const sentValues = (command: string) => shell.callsOf(command).map((call) => (call as { value: number }).value);

describe("a typed number is saved as written", () => {
  const WRITTEN: [string, number][] = [
    ["1 500,50", 1500.5],
    ["1,5", 1.5],
    ["350,5", 350.5],
  ];
  it.each([
    ...ALL_FORMS.flatMap((form) => WRITTEN.map(([text, value]) => [form, text, value] as const)),
    ["plan", "-3000,50", -3000.5] as const,
    ["constant", "0", 0] as const,
  ])("the %s form saves %j as %d", async (form, text, value) => {
    const input = await typeAndSave(form, text);
    await waitFor(() => expect(sentValues(FORMS[form].command)).toEqual([value]));
    expect(await screen.findByText(FORMS[form].saved)).toBeTruthy();
    expect(input).toHaveProperty("value", "");
    expect(besideField(input)).toBeNull();
  });
});

describe("a typed field that holds no number saves nothing and says so beside the field", () => {
  const REFUSED: [string, string][] = [
    ["", "Введите число"],
    ["   ", "Введите число"],
    ["1a2", "Неверное число: «1a2»"],
    ["2024-03-05", "Неверное число: «2024-03-05»"],
  ];
  it.each([
    ...ALL_FORMS.flatMap((form) => REFUSED.map(([text, refusal]) => [form, text, refusal] as const)),
    ["cost price", "-3000,50", "Не может быть меньше нуля"] as const,
    ["cost price", "−0,01", "Не может быть меньше нуля"] as const,
  ])("the %s form refuses %j with «%s»", async (form, text, refusal) => {
    const input = await typeAndSave(form, text);
    expect(shell.count(FORMS[form].command)).toBe(0);
    expect(besideField(input)).toBe(refusal);
    expect(input.getAttribute("aria-invalid")).toBe("true");
    expect(screen.queryByText(FORMS[form].saved)).toBeNull();
    expect(screen.queryByRole("status")).toBeNull();
    expect(input).toHaveProperty("value", text);
    fireEvent.input(input, { target: { value: "7" } });
    expect(besideField(input)).toBeNull();
  });
});

describe("a row's value edited in place", () => {
  it.each([
    [
      "cost price",
      "Атрибуты товаров",
      { nm_id: 101, product_name: "Футболка", attribute_key: "cost_price", value: 350, unit: "руб", description: "", date: "2026-01-30", wb_supply_id: null },
      "save_product_attribute",
    ],
    ["plan", "Планы", { date: "2026-01-30", product_id: 101, plan_metric: "plan_units", value: 350 }, "save_plan_value"],
    ["constant", "Константы", { key: "НДС", value: 350, unit: "%", description: "Ставка НДС" }, "save_constant"],
  ])("of a %s is saved as written, and refused beside it while it holds no number", async (kind, tab, row, command) => {
    if (kind === "plan") answerPlans(shell, [{ id: 1, ...(row as { date: string; product_id: number; plan_metric: string; value: number }) }]);
    else shell.answer(kind === "cost price" ? "get_product_attributes" : "get_constants", [row]);
    await openSettingsTab(tab);
    fireEvent.click(screen.getByText("Изм."));
    const input = screen.getByDisplayValue("350");
    expect(input).toHaveProperty("type", "text");
    for (const [text, refusal] of [["", "Введите число"], ["2024-03-05", "Неверное число: «2024-03-05»"]]) {
      fireEvent.input(input, { target: { value: text } });
      fireEvent.keyDown(input, { key: "Enter" });
      expect(besideField(input)).toBe(refusal);
    }
    if (kind === "cost price") {
      fireEvent.input(input, { target: { value: "-1" } });
      fireEvent.click(screen.getByText("Сохр."));
      expect(besideField(input)).toBe("Не может быть меньше нуля");
    }
    expect(shell.count(command)).toBe(0);
    fireEvent.input(input, { target: { value: "1 500,50" } });
    fireEvent.click(screen.getByText("Сохр."));
    await waitFor(() => expect(sentValues(command)).toEqual([1500.5]));
    expect(shell.callsOf(command)).toHaveLength(1);
    expect(await screen.findByText("Обновлено")).toBeTruthy();
  });
});

describe("the tax fields", () => {
  const fields = (changed: Partial<typeof INITIAL_TAX_FIELDS>) => ({ ...INITIAL_TAX_FIELDS, ...changed });

  it.each([
    ["income, the mixed fields unread", fields({ rate: "6,5", threshold: "abc", initialRevenue: "1 500 000" }), { "Налог": 6.5, tax_initial_revenue: 1500000 }],
    ["an empty rate", fields({ rate: "" }), { rate: "Введите число" }],
    ["mixed, an empty threshold", fields({ mode: "mixed", rateAfter: "15,5" }), { threshold: "Введите число" }],
    [
      "mixed, every field typed",
      fields({ mode: "mixed", threshold: "60 000 000", rateBefore: "6", rateAfter: "15,5", initialRevenue: "0" }),
      { "Налог": 6, tax_initial_revenue: 0, tax_threshold: 60000000, tax_rate_before: 6, tax_rate_after: 15.5 },
    ],
    ["mixed, two unreadable", fields({ mode: "mixed", rate: "6%", threshold: "1 500", rateBefore: "2024-03-05" }), { rate: "Неверное число: «6%»", rateBefore: "Неверное число: «2024-03-05»" }],
  ])("%s", (_name, typed, expected) => {
    const planned = taxWrites(typed);
    if ("refusals" in planned) expect(planned.refusals).toEqual(expected);
    else expect(Object.fromEntries(planned.writes.filter((write) => write.key in expected).map((write) => [write.key, write.value]))).toEqual(expected);
  });

  it("writes nothing while a field holds no number, named beside it, and the typed numbers once all are read", async () => {
    await openSettingsTab("Налогообложение");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "mixed" } });
    fireEvent.input(screen.getByLabelText("Ставка, %"), { target: { value: "6,5" } });
    fireEvent.click(screen.getByText("Сохранить настройки"));
    await settle();
    expect(shell.count("save_constant")).toBe(0);
    const threshold = screen.getByLabelText("Порог выручки, руб");
    expect(besideField(threshold)).toBe("Введите число");
    expect(besideField(screen.getByLabelText("Ставка, %"))).toBeNull();
    expect(screen.queryByText("Настройки налогообложения сохранены")).toBeNull();
    fireEvent.input(threshold, { target: { value: "60 000 000" } });
    expect(besideField(threshold)).toBeNull();
    fireEvent.click(screen.getByText("Сохранить настройки"));
    expect(await screen.findByText("Настройки налогообложения сохранены")).toBeTruthy();
    const written = Object.fromEntries(shell.callsOf("save_constant").map((call) => [(call as { key: string }).key, (call as { value: number }).value]));
    expect(written).toMatchObject({ "Налог": 6.5, tax_threshold: 60000000 });
  });
});
