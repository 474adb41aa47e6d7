// The journal tab: its filter, paging, selection, inline and bulk changes, deletes and the editor.
import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it, vi } from "vitest";
import JournalTab from "../../../../src/pages/finances/journal/JournalTab";
import { initialForm } from "../../../../src/pages/finances/journal/transactionForm";
import { ok } from "../../../api/fake_transport";
import { FakeShell, settle } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { confirmWith, ledgerShell, plain, tx } from "../ledger_fixtures";

const current = ledgerShell();
let shell: FakeShell;
beforeEach(() => {
  shell = current();
});

const NULL_FILTER = {
  filter: { date_from: null, date_to: null, direction: null, account_id: null, category_id: null, counterparty_id: null, search: null, limit: null, offset: null },
};
const FIRST_PAGE = { filter: { ...NULL_FILTER.filter, limit: 50 }, after: null, before: null };

type Key = { date: string; id: number } | null;
type PageCall = { filter: { limit: number }; after: Key; before: Key };
type Row = ReturnType<typeof tx>;

/** The native journal over `rows` (in the journal's order): its pages from a key, and its totals. */
function answerJournal(rows: Row[]) {
  shell.transport.answer("dds_journal_page", (body) => {
    const { filter, after, before } = body as PageCall;
    const at = (key: Key) => rows.findIndex((row) => row.id === key!.id);
    const end = before ? at(before) : rows.length;
    const start = before ? Math.max(0, end - filter.limit) : after ? at(after) + 1 : 0;
    return ok(rows.slice(start, Math.min(end, start + filter.limit)));
  });
  const sum = (direction: string) => rows.filter((row) => row.direction === direction).reduce((total, row) => total + row.amount, 0);
  shell.answer("dds_journal_totals", { count: rows.length, income: sum("income"), expense: sum("expense") });
}

const loads = () => shell.count("dds_journal_totals");

async function openTab(rows: Row[]) {
  answerJournal(rows);
  renderPageAt("/finances", JournalTab);
  await waitFor(() => expect(loads()).toBe(1));
  await settle();
}

const tableRows = () => screen.queryAllByTestId("journal-row");
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("JournalTab list", () => {
  it("loads the references, then the totals and first page of a filter of nulls; Сброс empties the inputs and does it again", async () => {
    await openTab([]);
    expect(shell.names().filter((name) => name.startsWith("dds_"))).toEqual([
      "dds_get_accounts",
      "dds_get_categories",
      "dds_get_counterparties",
      "dds_journal_totals",
      "dds_journal_page",
    ]);
    expect(shell.callsOf("dds_journal_totals")).toEqual([NULL_FILTER]);
    expect(shell.callsOf("dds_journal_page")).toEqual([FIRST_PAGE]);
    expect(screen.getByText("Нет операций. Нажмите «+ Добавить операцию» или импортируйте выписку.")).toBeTruthy();

    fireEvent.input(screen.getByPlaceholderText("по назначению / контрагенту"), { target: { value: "аренда" } });
    fireEvent.change(screen.getByLabelText("Счёт"), { target: { value: "2" } });
    fireEvent.change(screen.getByLabelText("Направление"), { target: { value: "expense" } });
    await settle();
    expect(loads()).toBe(1);
    fireEvent.click(button("Применить"));
    await waitFor(() => expect(loads()).toBe(2));
    const filtered = { ...NULL_FILTER.filter, search: "аренда", account_id: 2, direction: "expense" };
    expect(shell.callsOf("dds_journal_totals")[1]).toEqual({ filter: filtered });
    expect(shell.callsOf("dds_journal_page")[1]).toEqual({ ...FIRST_PAGE, filter: { ...filtered, limit: 50 } });

    fireEvent.click(button("Сброс"));
    await waitFor(() => expect(loads()).toBe(3));
    expect(shell.callsOf("dds_journal_totals")[2]).toEqual(NULL_FILTER);
    expect((screen.getByPlaceholderText("по назначению / контрагенту") as HTMLInputElement).value).toBe("");
  });

  it("shows the native totals, leaving transfers out of the sums", async () => {
    await openTab([
      tx({ direction: "income", amount: 1000 }),
      tx({ direction: "expense", amount: 1500.5 }),
      tx({ direction: "transfer", amount: 700, to_account_id: 2, to_account_name: "Касса" }),
    ]);
    expect(plain(screen.getByTestId("journal-summary").textContent)).toBe(
      "Операций 3Поступления +1 000,00 ₽Списания \u22121 500,50 ₽Сальдо \u2212500,50 ₽",
    );
    const transfer = tableRows()[2];
    expect(transfer.querySelectorAll("td")[6].textContent).toBe("Расчётный счёт → Касса");
    expect(transfer.querySelectorAll("td")[3].textContent).toBe("700,00");
  });

  it("pages 120 rows by 50 by key and keeps selections of other pages when the header box is clicked", async () => {
    await openTab(Array.from({ length: 120 }, (_, index) => tx({ id: index + 1 })));
    // Role and label queries crawl the whole table in jsdom; plain selectors keep this quick.
    const labelled = (label: string) => document.querySelector(`[aria-label="${label}"]`) as HTMLInputElement;
    const pager = (text: string) => screen.getByText(text) as HTMLButtonElement;
    expect(tableRows()).toHaveLength(50);
    fireEvent.click(pager("След. →"));
    await waitFor(() => expect(screen.getByText("Страница 2 из 3 • Всего: 120")).toBeTruthy());
    for (const id of [51, 52, 53]) fireEvent.click(labelled(`Выбрать операцию ${id}`));
    fireEvent.click(pager("След. →"));
    await waitFor(() => expect(screen.getByText("Страница 3 из 3 • Всего: 120")).toBeTruthy());
    expect(tableRows()).toHaveLength(20);
    expect(pager("След. →").disabled).toBe(true);
    fireEvent.click(pager("← Пред."));
    await waitFor(() => expect(screen.getByText("Страница 2 из 3 • Всего: 120")).toBeTruthy());
    fireEvent.click(pager("← Пред."));
    await waitFor(() => expect(pager("← Пред.").disabled).toBe(true));
    expect(shell.callsOf("dds_journal_page").slice(1)).toEqual([
      { ...FIRST_PAGE, after: { date: "2025-03-10", id: 50 } },
      { ...FIRST_PAGE, after: { date: "2025-03-10", id: 100 } },
      { ...FIRST_PAGE, before: { date: "2025-03-10", id: 101 } },
      { ...FIRST_PAGE, before: { date: "2025-03-10", id: 51 } },
    ]);
    expect(loads()).toBe(1);
    fireEvent.click(labelled("Выбрать страницу"));
    expect(screen.getByText("Выбрано: 53")).toBeTruthy();
    expect(labelled("Выбрать страницу").checked).toBe(true);
    fireEvent.click(labelled("Выбрать страницу"));
    expect(screen.getByText("Выбрано: 3")).toBeTruthy();
  });

  it("sends the whole row with the new category from a row's picker, then reloads", async () => {
    const row = tx({ id: 5, direction: "expense", category_id: null });
    await openTab([row]);
    const picker = screen.getByLabelText("Категория операции") as HTMLSelectElement;
    expect(Array.from(picker.options).map((option) => option.textContent)).toEqual(["— без категории —", "Логистика", "Реклама"]);
    fireEvent.change(picker, { target: { value: "22" } });
    await waitFor(() => expect(loads()).toBe(2));
    expect(shell.callsOf("dds_save_transaction")).toEqual([{ tx: { ...row, category_id: 22 } }]);
  });

  it("categorises the selection one row at a time, and stops at the first failure without reloading", async () => {
    await openTab([tx({ id: 1 }), tx({ id: 2 }), tx({ id: 3 })]);
    fireEvent.click(screen.getByLabelText("Выбрать операцию 1"));
    fireEvent.click(screen.getByLabelText("Выбрать операцию 3"));
    fireEvent.click(button("Категоризировать"));
    const apply = screen.getAllByRole("button", { name: "Применить" })[1] as HTMLButtonElement;
    expect(apply.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Категория для выбранных"), { target: { value: "21" } });
    fireEvent.click(apply);
    await waitFor(() => expect(loads()).toBe(2));
    expect(shell.callsOf("dds_save_transaction").map((call) => (call as { tx: { id: number; category_id: number } }).tx)).toMatchObject([
      { id: 1, category_id: 21 },
      { id: 3, category_id: 21 },
    ]);
    await settle();
    expect(screen.queryByText(/Выбрано/)).toBeNull();

    fireEvent.click(screen.getByLabelText("Выбрать операцию 1"));
    fireEvent.click(screen.getByLabelText("Выбрать операцию 2"));
    shell.sequence("dds_save_transaction", [{ error: "Категория не найдена" }]);
    fireEvent.click(button("Категоризировать"));
    fireEvent.change(screen.getByLabelText("Категория для выбранных"), { target: { value: "21" } });
    fireEvent.click(screen.getAllByRole("button", { name: "Применить" })[1]);
    expect(await screen.findByText("Категория не найдена")).toBeTruthy();
    expect(shell.count("dds_save_transaction")).toBe(3);
    expect(loads()).toBe(2);
  });

  it("categorises selected rows of every page read, each the row as it was read", async () => {
    await openTab(Array.from({ length: 60 }, (_, index) => tx({ id: index + 1 })));
    fireEvent.click(screen.getByLabelText("Выбрать операцию 2"));
    fireEvent.click(screen.getByText("След. →"));
    await waitFor(() => expect(screen.getByText("Страница 2 из 2 • Всего: 60")).toBeTruthy());
    fireEvent.click(screen.getByLabelText("Выбрать операцию 55"));
    fireEvent.click(button("Категоризировать"));
    fireEvent.change(screen.getByLabelText("Категория для выбранных"), { target: { value: "21" } });
    fireEvent.click(screen.getAllByRole("button", { name: "Применить" })[1]);
    await waitFor(() => expect(loads()).toBe(2));
    expect(shell.callsOf("dds_save_transaction").map((call) => (call as { tx: { id: number; category_id: number } }).tx)).toMatchObject([
      { id: 2, category_id: 21, description: "Оплата" },
      { id: 55, category_id: 21, description: "Оплата" },
    ]);
  });

  it("deletes after confirmation only; a bulk delete that fails part-way shows the failure and reloads", async () => {
    const asked = confirmWith(false);
    await openTab([tx({ id: 1 }), tx({ id: 2 }), tx({ id: 3 })]);
    fireEvent.click(within(tableRows()[0]).getByText("Удалить"));
    expect(asked).toEqual(["Удалить операцию?"]);
    expect(shell.count("dds_delete_transaction")).toBe(0);

    vi.restoreAllMocks();
    confirmWith(true);
    for (const id of [1, 2, 3]) fireEvent.click(screen.getByLabelText(`Выбрать операцию ${id}`));
    shell.sequence("dds_delete_transaction", [null, { error: "База занята" }]);
    fireEvent.click(within(screen.getByText("Выбрано: 3").parentElement!).getByText("Удалить"));
    expect(await screen.findByText("База занята")).toBeTruthy();
    expect(shell.callsOf("dds_delete_transaction")).toEqual([{ id: 1 }, { id: 2 }]);
    expect(loads()).toBe(2);
  });
});

describe("TransactionEditor", () => {
  it.each(["1500,50", "1 500,50"])("saves %s as 1500.5 on the first active account, then reloads and closes", async (amount) => {
    await openTab([]);
    fireEvent.click(button("+ Добавить операцию"));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByRole("heading").textContent).toBe("Новая операция");
    fireEvent.click(within(dialog).getByText("Сохранить"));
    expect(within(dialog).getByRole("alert").textContent).toBe("Укажите сумму больше 0");
    fireEvent.input(within(dialog).getByPlaceholderText("0,00"), { target: { value: amount } });
    fireEvent.input(within(dialog).getByLabelText("№ документа"), { target: { value: "42" } });
    fireEvent.click(within(dialog).getByText("Сохранить"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shell.callsOf("dds_save_transaction")).toEqual([
      {
        tx: {
          date: initialForm(null, []).date,
          direction: "expense",
          amount: 1500.5,
          account_id: 1,
          to_account_id: null,
          category_id: null,
          counterparty_id: null,
          description: "",
          payment_status: "paid",
          expected_date: null,
          doc_number: "42",
          comment: null,
          source: "manual",
        },
      },
    ]);
    expect(loads()).toBe(2);
  });

  it("clears the category when the direction changes and offers that direction's categories", async () => {
    await openTab([]);
    fireEvent.click(button("+ Добавить операцию"));
    const dialog = screen.getByRole("dialog");
    const category = () => within(dialog).getByLabelText("Категория") as HTMLSelectElement;
    fireEvent.change(category(), { target: { value: "21" } });
    fireEvent.change(within(dialog).getByLabelText("Направление"), { target: { value: "income" } });
    expect(category().value).toBe("");
    expect(Array.from(category().options).map((option) => option.textContent)).toEqual(["— без категории —", "Выручка"]);
    fireEvent.change(within(dialog).getByLabelText("Направление"), { target: { value: "transfer" } });
    expect(within(dialog).getByText("Со счёта")).toBeTruthy();
    const target = within(dialog).getByLabelText("На счёт") as HTMLSelectElement;
    expect(Array.from(target.options).map((option) => option.textContent)).toEqual(["— выберите —", "Касса"]);
  });

  it("edits a loaded row keeping its other fields, and shows a save failure inside the dialog", async () => {
    const row = tx({ id: 9, amount: 250, source: "import_csv", import_hash: "abc" });
    await openTab([row]);
    fireEvent.click(within(tableRows()[0]).getByText("Изменить"));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByRole("heading").textContent).toBe("Редактирование операции");
    shell.fail("dds_save_transaction", "Счёт не найден");
    fireEvent.click(within(dialog).getByText("Сохранить"));
    expect(await within(dialog).findByText("Счёт не найден")).toBeTruthy();
    expect(shell.callsOf("dds_save_transaction")[0]).toMatchObject({ tx: { id: 9, amount: 250, source: "import_csv", import_hash: "abc" } });
    fireEvent.click(within(dialog).getByText("Отмена"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
