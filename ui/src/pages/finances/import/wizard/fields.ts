// The ledger fields a spreadsheet column can be mapped to, and which of them each amount mode offers.

export type AmountMode = "signed" | "split" | "direction_col";

export type LedgerField =
  | "date"
  | "expected_date"
  | "amount"
  | "income"
  | "expense"
  | "direction"
  | "account"
  | "to_account"
  | "category"
  | "counterparty"
  | "description"
  | "doc_number";

export interface FieldSpec {
  label: string;
  hint?: string;
  /** A header matches when its trimmed, lower-cased text contains one of these. */
  words: string[];
}

export const FIELDS: Record<LedgerField, FieldSpec> = {
  date: { label: "Дата операции (оплаты)", hint: "когда деньги пришли / ушли", words: ["дата оплаты", "дата платежа", "дата провед", "дата", "date", "число"] },
  expected_date: {
    label: "Дата ожидания (план)",
    hint: "если оплата ещё не прошла → статус «ожидается»",
    words: ["дата ожидания", "ожидаем", "планируем", "срок оплаты", "expected"],
  },
  amount: { label: "Сумма", hint: "со знаком: минус = расход", words: ["сумма", "amount", "итого", "оборот"] },
  income: { label: "Приход (поступление)", words: ["приход", "поступление", "доход", "кредит", "income", "credit"] },
  expense: { label: "Расход (списание)", words: ["расход", "списание", "выплата", "дебет", "expense", "debit"] },
  direction: {
    label: "Тип операции",
    hint: "«перевод» / «между счетами» → перевод между счетами; в режиме «со знаком» приход/расход берётся из знака суммы",
    words: ["тип операц", "направление", "вид операц", "статус", "type", "тип"],
  },
  account: { label: "Счёт", words: ["счёт", "счет", "касса", "account", "банк", "кошел"] },
  to_account: {
    label: "Счёт получателя",
    hint: "для переводов",
    words: ["счёт получател", "счет получател", "на счёт", "на счет", "куда", "счёт-получател"],
  },
  category: { label: "Статья / категория", words: ["статья", "категория", "category"] },
  counterparty: { label: "Контрагент", words: ["контрагент", "поставщик", "получатель", "плательщик", "counterparty", "клиент"] },
  description: {
    label: "Назначение / комментарий",
    words: ["назначение", "комментарий", "описание", "примечание", "коммент", "description"],
  },
  doc_number: { label: "Номер документа", words: ["номер документа", "№ док", "номер док", "doc", "документ"] },
};

/** Detection order: the narrower header words go first. */
export const DETECTION_ORDER: LedgerField[] = [
  "expected_date",
  "date",
  "income",
  "expense",
  "amount",
  "direction",
  "to_account",
  "account",
  "counterparty",
  "category",
  "doc_number",
  "description",
];

const COMMON_TAIL: LedgerField[] = ["date", "expected_date", "account", "to_account", "category", "counterparty", "description", "doc_number"];

export const MODE_FIELDS: Record<AmountMode, LedgerField[]> = {
  signed: ["amount", "direction", ...COMMON_TAIL],
  split: ["income", "expense", "direction", ...COMMON_TAIL],
  direction_col: ["amount", "direction", ...COMMON_TAIL],
};

export function isRequired(field: LedgerField, mode: AmountMode): boolean {
  if (field === "date") return true;
  if (field === "amount") return mode !== "split";
  return field === "direction" && mode === "direction_col";
}

export type Mapping = Partial<Record<LedgerField, number | null>>;

/** Whether the mapping has what the mode needs to read a date and an amount. */
export function mappingComplete(mapping: Mapping, mode: AmountMode): boolean {
  const has = (field: LedgerField) => mapping[field] != null;
  if (!has("date")) return false;
  if (mode === "signed") return has("amount");
  if (mode === "split") return has("income") || has("expense");
  return has("amount") && has("direction");
}
