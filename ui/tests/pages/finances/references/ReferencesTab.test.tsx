// The references tab: the four lists, their editors, deletes and the two reclassification runs.
import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { newArticle, newRule, searchCounterparties } from "../../../../src/pages/finances/references/references";
import ReferencesTab from "../../../../src/pages/finances/references/ReferencesTab";
import type { DdsCategoryRow } from "../../../../src/pages/finances/shared/types";
import { FakeShell, settle } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { categories, confirmWith, counterparties, ledgerShell } from "../ledger_fixtures";

const current = ledgerShell();
let shell: FakeShell;
beforeEach(() => {
  shell = current();
});

const rules = [
  { id: 1, match_field: "counterparty_inn", match_value: "7707083893", category_id: 21, priority: 30, category_name: "Логистика" },
  { id: 2, match_field: "description_contains", match_value: "реклама", category_id: 77, priority: 20, category_name: null },
];

async function openSub(label: string | null, loaded: string) {
  renderPageAt("/finances", ReferencesTab);
  if (label) fireEvent.click(screen.getByRole("button", { name: label }));
  await waitFor(() => expect(shell.count(loaded)).toBeGreaterThan(0));
  await settle();
}

const rowOf = (text: string) => screen.getByText(text).closest("tr")!;
const dialog = () => screen.getByRole("dialog");

describe("accounts", () => {
  it("starts a new account as an active bank ordered after the last, and sends blanks as null", async () => {
    await openSub(null, "dds_get_accounts");
    fireEvent.click(screen.getByText("+ Новый счёт"));
    expect((within(dialog()).getByLabelText("Порядок") as HTMLInputElement).value).toBe("40");
    fireEvent.input(within(dialog()).getByLabelText("Название"), { target: { value: "   " } });
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    expect(within(dialog()).getByRole("alert").textContent).toBe("Укажите название");
    fireEvent.input(within(dialog()).getByLabelText("Название"), { target: { value: " Тинькофф " } });
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    await waitFor(() => expect(shell.count("dds_get_accounts")).toBe(2));
    expect(shell.callsOf("dds_save_account")).toEqual([
      { account: { name: "Тинькофф", acc_type: "bank", account_num: null, bank_bic: null, sort_order: 40, is_active: true } },
    ]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("reads Сохранение... with both buttons disabled while saving, and keeps the dialog open on a failure", async () => {
    const saves = shell.hold("dds_save_account");
    await openSub(null, "dds_get_accounts");
    fireEvent.click(within(rowOf("Расчётный счёт")).getByText("Изменить"));
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    const saving = await within(dialog()).findByText("Сохранение...");
    expect((saving as HTMLButtonElement).disabled).toBe(true);
    expect((within(dialog()).getByText("Отмена") as HTMLButtonElement).disabled).toBe(true);
    saves.fail("Имя занято");
    expect(await within(dialog()).findByText("Имя занято")).toBeTruthy();
    expect((within(dialog()).getByText("Сохранить") as HTMLButtonElement).disabled).toBe(false);
    expect(shell.callsOf("dds_save_account")).toEqual([
      { account: { id: 1, name: "Расчётный счёт", acc_type: "bank", account_num: "40702810", bank_bic: "044525225", sort_order: 10, is_active: true } },
    ]);
    expect(shell.count("dds_get_accounts")).toBe(1);
  });

  it("orders the first account at 10 and says there are none", async () => {
    shell.answer("dds_get_accounts", []);
    await openSub(null, "dds_get_accounts");
    expect(screen.getByText("Нет счетов")).toBeTruthy();
    fireEvent.click(screen.getByText("+ Новый счёт"));
    expect((within(dialog()).getByLabelText("Порядок") as HTMLInputElement).value).toBe("10");
  });
});

describe("deleting a reference row", () => {
  it.each([
    [null, "dds_get_accounts", "Старый счёт", "dds_delete_account", 3, "Удалить счёт? Операции на этом счёте потеряют привязку."],
    ["Категории", "dds_get_categories", "↳ Реклама", "dds_delete_category", 22, "Удалить категорию? Связанные операции потеряют привязку."],
    ["Контрагенты", "dds_get_counterparties", "Вайлдберриз", "dds_delete_counterparty", 8, "Удалить контрагента? Операции потеряют привязку."],
    ["Правила", "dds_get_mapping_rules", "реклама", "dds_delete_mapping_rule", 2, "Удалить правило?"],
  ])("%s: asks, calls nothing when declined, deletes and reloads when confirmed", async (sub, load, row, command, id, question) => {
    shell.answer("dds_get_mapping_rules", rules);
    const declined = confirmWith(false);
    await openSub(sub, load);
    fireEvent.click(within(rowOf(row)).getByText("Удалить"));
    expect(declined).toEqual([question]);
    expect(shell.count(command)).toBe(0);
    vi.restoreAllMocks();
    confirmWith(true);
    fireEvent.click(within(rowOf(row)).getByText("Удалить"));
    await waitFor(() => expect(shell.count(load)).toBe(2));
    expect(shell.callsOf(command)).toEqual([{ id }]);
  });

  it("shows a failed delete above the table and keeps the list", async () => {
    confirmWith(true);
    shell.fail("dds_delete_account", "Счёт используется");
    await openSub(null, "dds_get_accounts");
    fireEvent.click(within(rowOf("Старый счёт")).getByText("Удалить"));
    expect(await screen.findByText("Счёт используется")).toBeTruthy();
    expect(screen.getByText("Старый счёт")).toBeTruthy();
  });
});

describe("categories", () => {
  it("draws types with their articles, offers every other type as parent, and saves a blank direction as null", async () => {
    const extra: DdsCategoryRow[] = [...categories, { id: 30, parent_id: 22, name: "Внук", flow_type: null, pnl_group: null, sort_order: 1 }];
    shell.answer("dds_get_categories", extra);
    await openSub("Категории", "dds_get_categories");
    expect(screen.queryByText(/Внук/)).toBeNull();
    expect(Array.from(rowOf("↳ Логистика").querySelectorAll("td")).map((cell) => cell.textContent).slice(0, 4)).toEqual(["↳ Логистика", "—", "—", "10"]);
    fireEvent.click(within(rowOf("Переменные")).getByText("Изменить"));
    const parent = within(dialog()).getByLabelText("Родитель (Тип)") as HTMLSelectElement;
    expect(Array.from(parent.options).map((option) => option.textContent)).toEqual(["— корневой тип —", "Выручка"]);
    fireEvent.change(within(dialog()).getByLabelText("Направление"), { target: { value: "" } });
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    await waitFor(() => expect(shell.count("dds_save_category")).toBe(1));
    expect(shell.callsOf("dds_save_category")).toEqual([
      { category: { id: 20, parent_id: null, name: "Переменные", flow_type: null, pnl_group: "Variable", sort_order: 20 } },
    ]);
  });

  it("starts an article under its type with the type's direction and group, ordered after its siblings", () => {
    expect(newArticle(categories[1], categories)).toEqual({ parent_id: 20, name: "", flow_type: "expense", pnl_group: "Variable", sort_order: 30 });
    expect(newArticle(categories[0], categories)).toMatchObject({ parent_id: 10, flow_type: "income", sort_order: 10 });
  });
});

describe("counterparties", () => {
  it("finds by a few digits of the INN and by name, and tells no match from an empty list", async () => {
    expect(searchCounterparties(counterparties, "08389").map((row) => row.name)).toEqual(["ООО Ромашка"]);
    expect(searchCounterparties(counterparties, "  вАЙЛД ").map((row) => row.name)).toEqual(["Вайлдберриз"]);
    await openSub("Контрагенты", "dds_get_counterparties");
    expect(rowOf("ООО Ромашка").querySelectorAll("td")[3].textContent).toBe("Логистика");
    expect(rowOf("Вайлдберриз").querySelectorAll("td")[3].textContent).toBe("не задана");
    fireEvent.input(screen.getByPlaceholderText("название или ИНН"), { target: { value: "999" } });
    expect(screen.getByText("Ничего не найдено")).toBeTruthy();
  });

  it("saves a new counterparty as a supplier with an empty INN sent as null", async () => {
    await openSub("Контрагенты", "dds_get_counterparties");
    fireEvent.click(screen.getByText("+ Новый контрагент"));
    fireEvent.input(within(dialog()).getByLabelText("Название"), { target: { value: "ИП Иванов" } });
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    await waitFor(() => expect(shell.count("dds_save_counterparty")).toBe(1));
    expect(shell.callsOf("dds_save_counterparty")).toEqual([{ counterparty: { name: "ИП Иванов", inn: null, cp_type: "supplier", default_category_id: null } }]);
  });
});

describe("mapping rules", () => {
  beforeEach(() => shell.answer("dds_get_mapping_rules", rules));

  it("shows a deleted category's stale id and checks the value, then the category", async () => {
    await openSub("Правила", "dds_get_mapping_rules");
    expect(rowOf("реклама").querySelectorAll("td")[3].textContent).toBe("id=77");
    expect(newRule(rules).priority).toBe(40);
    expect(newRule([]).priority).toBe(10);
    fireEvent.click(screen.getByText("+ Новое правило"));
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    expect(within(dialog()).getByRole("alert").textContent).toBe("Укажите значение для сопоставления");
    fireEvent.input(within(dialog()).getByPlaceholderText("7707083893"), { target: { value: " 7721546864 " } });
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    expect(within(dialog()).getByRole("alert").textContent).toBe("Выберите категорию");
    fireEvent.change(within(dialog()).getByLabelText("Категория"), { target: { value: "10" } });
    fireEvent.click(within(dialog()).getByText("Сохранить"));
    await waitFor(() => expect(shell.count("dds_save_mapping_rule")).toBe(1));
    expect(shell.callsOf("dds_save_mapping_rule")).toEqual([{ rule: { match_field: "counterparty_inn", match_value: "7721546864", category_id: 10, priority: 40 } }]);
  });

  it("runs the rules on uncategorised operations, and on all only after confirmation", async () => {
    shell.answer("dds_reclassify_transactions", 4);
    const asked = confirmWith(false);
    await openSub("Правила", "dds_get_mapping_rules");
    fireEvent.click(screen.getByText("Применить к неклассифицированным"));
    expect(await screen.findByText("Правила применены к неклассифицированным операциям. Обновлено: 4.")).toBeTruthy();
    expect(shell.callsOf("dds_reclassify_transactions")).toEqual([{ onlyUncategorized: true }]);
    fireEvent.click(screen.getByText("Переприменить ко всем операциям"));
    expect(asked).toEqual(["Переприменить правила ко всем операциям журнала? Существующие категории будут заменены при совпадении."]);
    expect(shell.count("dds_reclassify_transactions")).toBe(1);
    vi.restoreAllMocks();
    confirmWith(true);
    shell.fail("dds_reclassify_transactions", "Ошибка правил");
    fireEvent.click(screen.getByText("Переприменить ко всем операциям"));
    expect(await screen.findByText("Ошибка правил")).toBeTruthy();
    expect(shell.callsOf("dds_reclassify_transactions")[1]).toEqual({ onlyUncategorized: false });
    expect(screen.queryByText(/Обновлено: 4/)).toBeNull();
  });
});
