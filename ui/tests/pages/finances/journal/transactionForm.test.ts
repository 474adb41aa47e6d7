// The checks of the transaction editor's form.
import { describe, expect, it } from "vitest";
import { initialForm, validateForm, type TransactionForm } from "../../../../src/pages/finances/journal/transactionForm";
import { accounts } from "../ledger_fixtures";

describe("TransactionEditor", () => {
  const form = (fields: Partial<TransactionForm>): TransactionForm => ({ ...initialForm(null, accounts), amount: "10", ...fields });

  it.each([
    [{ date: "" }, "Укажите дату"],
    [{ amount: "0,00" }, "Укажите сумму больше 0"],
    [{ amount: "" }, "Укажите сумму больше 0"],
    [{ accountId: null }, "Выберите счёт"],
    [{ direction: "transfer" }, "Выберите счёт-получатель"],
    [{ direction: "transfer", toAccountId: 1 }, "Счёт-получатель должен отличаться от счёта-источника"],
    [{ direction: "transfer", toAccountId: 2 }, null],
    [{ date: "", amount: "0" }, "Укажите дату"],
  ])("%j → %s", (fields, problem) => expect(validateForm(form(fields))).toBe(problem));
});
