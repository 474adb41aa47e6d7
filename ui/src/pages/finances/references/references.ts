// The reference lists' vocabularies, the starting values of new rows, the counterparty search and
// what each editor saves.
import type { DdsAccountRow, DdsCategoryRow, DdsCounterpartyRow, DdsMappingRuleRow } from "../shared/types";

export const ACCOUNT_TYPES: Record<string, string> = { bank: "Банк", cash: "Касса", fund: "Фонд" };
export const PNL_GROUPS: Record<string, string> = {
  Revenue: "Revenue (Выручка)",
  Variable: "Variable (Переменные)",
  Fixed: "Fixed (Постоянные)",
  Taxes: "Taxes (Налоги)",
  Financing: "Финансирование (вне P&L)",
};
export const COUNTERPARTY_TYPES: Record<string, string> = { supplier: "Поставщик", customer: "Покупатель", self: "Свой", other: "Прочее" };
export const MATCH_FIELDS_LIST: Record<string, string> = {
  counterparty_inn: "ИНН контрагента",
  counterparty_name_contains: "Имя контрагента содержит",
  description_contains: "Назначение содержит",
};
export const MATCH_FIELDS_EDITOR: Record<string, string> = {
  counterparty_inn: "ИНН контрагента (точное совпадение)",
  counterparty_name_contains: "Имя контрагента содержит",
  description_contains: "Назначение платежа содержит",
};

/** A vocabulary's label, or the value itself when it is not in the list. */
export const labelOf = (labels: Record<string, string>, value: string | null | undefined): string =>
  value == null ? "—" : (labels[value] ?? value);

const nextOrder = (orders: number[]): number => (orders.length === 0 ? 10 : Math.max(...orders) + 10);

export const newAccount = (accounts: DdsAccountRow[]): DdsAccountRow => ({
  name: "",
  account_num: null,
  bank_bic: null,
  acc_type: "bank",
  sort_order: nextOrder(accounts.map((account) => account.sort_order)),
  is_active: true,
});

export const newRootCategory = (): DdsCategoryRow => ({
  parent_id: null,
  name: "",
  flow_type: "expense",
  pnl_group: "Variable",
  sort_order: 100,
});

export const newArticle = (root: DdsCategoryRow, categories: DdsCategoryRow[]): DdsCategoryRow => ({
  parent_id: root.id ?? null,
  name: "",
  flow_type: root.flow_type ?? "expense",
  pnl_group: root.pnl_group ?? null,
  sort_order: nextOrder(categories.filter((category) => category.parent_id === root.id).map((category) => category.sort_order)),
});

export const newCounterparty = (): DdsCounterpartyRow => ({ name: "", inn: null, cp_type: "supplier", default_category_id: null });

export const newRule = (rules: DdsMappingRuleRow[]): DdsMappingRuleRow => ({
  match_field: "counterparty_inn",
  match_value: "",
  category_id: null,
  priority: nextOrder(rules.map((rule) => rule.priority)),
});

/** The roots a category may hang under: every root but itself. */
export const parentChoices = (categories: DdsCategoryRow[], self: DdsCategoryRow): DdsCategoryRow[] =>
  categories.filter((category) => category.parent_id === null && (self.id === undefined || category.id !== self.id));

/** By lower-cased name or by INN; an empty query keeps all. */
export function searchCounterparties(counterparties: DdsCounterpartyRow[], query: string): DdsCounterpartyRow[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return counterparties;
  return counterparties.filter((counterparty) => counterparty.name.toLowerCase().includes(wanted) || (counterparty.inn ?? "").includes(wanted));
}

const blankToNull = (text: string | null | undefined): string | null => (text == null || text.trim() === "" ? null : text.trim());
const withId = (id: number | undefined) => (id === undefined ? {} : { id });
const NAME_REQUIRED = "Укажите название";

export const nameProblem = (name: string): string | null => (name.trim() === "" ? NAME_REQUIRED : null);

export const accountPayload = (account: DdsAccountRow) => ({
  ...withId(account.id),
  name: account.name.trim(),
  acc_type: account.acc_type,
  account_num: blankToNull(account.account_num),
  bank_bic: blankToNull(account.bank_bic),
  sort_order: account.sort_order,
  is_active: account.is_active,
});

export const categoryPayload = (category: DdsCategoryRow) => ({
  ...withId(category.id),
  parent_id: category.parent_id,
  name: category.name.trim(),
  flow_type: category.flow_type || null,
  pnl_group: category.pnl_group || null,
  sort_order: category.sort_order,
});

export const counterpartyPayload = (counterparty: DdsCounterpartyRow) => ({
  ...withId(counterparty.id),
  name: counterparty.name.trim(),
  inn: blankToNull(counterparty.inn),
  cp_type: counterparty.cp_type,
  default_category_id: counterparty.default_category_id,
});

export function ruleProblem(rule: DdsMappingRuleRow): string | null {
  if (rule.match_value.trim() === "") return "Укажите значение для сопоставления";
  if (rule.category_id === null) return "Выберите категорию";
  return null;
}

export const rulePayload = (rule: DdsMappingRuleRow) => ({
  ...withId(rule.id),
  match_field: rule.match_field,
  match_value: rule.match_value.trim(),
  category_id: rule.category_id,
  priority: rule.priority,
});
