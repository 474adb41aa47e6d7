// The import tab against the fake shell: the bank statement, the danger zone and the wizard's steps.
import { fireEvent, screen, waitFor, within } from "@solidjs/testing-library";
import { beforeEach, describe, expect, it } from "vitest";
import ImportTab from "../../../../src/pages/finances/import/ImportTab";
import { writeSheet, type Cell } from "../../../../src/shared/sheet";
import { ok } from "../../../api/fake_transport";
import { FakeShell } from "../../../support/fake_shell";
import { renderPageAt } from "../../../support/render_app";
import { ledgerShell, plain } from "../ledger_fixtures";

const current = ledgerShell();
let shell: FakeShell;
beforeEach(() => {
  shell = current();
});

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const choose = (file: File) => fireEvent.change(screen.getByTestId("file-input"), { target: { files: [file] } });

function parsed(fields: Record<string, unknown> = {}) {
  return {
    date: "2025-03-05",
    direction: "expense",
    amount: 1500,
    description: "Оплата по счёту",
    counterparty_name: "ООО Ромашка",
    counterparty_inn: "7707083893",
    doc_number: "12",
    import_hash: "h1",
    is_duplicate: false,
    suggested_category_id: 21,
    suggested_counterparty_id: 7,
    ...fields,
  };
}

function statement(transactions: Record<string, unknown>[], fields: Record<string, unknown> = {}) {
  const duplicates = transactions.filter((t) => t.is_duplicate).length;
  return {
    preview_id: "p1",
    transactions: transactions.slice(0, 200),
    total: transactions.length,
    new_count: transactions.length - duplicates,
    duplicate_count: duplicates,
    unknown_counterparties: [],
    classified_count: 1,
    raw_ref_sha: "abc",
    ...fields,
  };
}

/** The native side's kept preview of `transactions`: its first page, and the others when asked. */
function answerStatement(transactions: Record<string, unknown>[], fields: Record<string, unknown> = {}) {
  shell.answer("dds_preview_statement", statement(transactions, fields));
  shell.transport.answer("dds_statement_rows", (body) => {
    const { offset, limit } = body as { offset: number; limit: number };
    return ok(transactions.slice(offset, offset + limit));
  });
}

async function openBank() {
  renderPageAt("/finances", ImportTab);
  await waitFor(() => expect(shell.count("dds_get_counterparties")).toBe(1));
  await screen.findByRole("option", { name: "Расчётный счёт" });
}

describe("bank statement", () => {
  it("parses a dropped file with the bank and imports the new rows with the chosen categories", async () => {
    await openBank();
    answerStatement([parsed(), parsed({ import_hash: "h2", is_duplicate: true }), parsed({ import_hash: "h3", direction: "income", suggested_category_id: 10 })], {
      unknown_counterparties: Array.from({ length: 11 }, (_, i) => `К${i + 1}`),
    });
    fireEvent.drop(screen.getByRole("button", { name: /Перетащите CSV-файл/ }), { dataTransfer: { files: [new File([new Uint8Array([1, 2, 255])], "s.csv")] } });
    const table = await screen.findByTestId("statement-preview");
    expect(shell.callsOf("dds_preview_statement")).toEqual([{ fileBytes: [1, 2, 255], bank: "tochka", limit: null }]);
    expect(screen.getByText(/Новые контрагенты \(11\): К1, К2, К3, К4, К5, К6, К7, К8, К9, К10 и ещё 1/)).toBeTruthy();
    const rows = table.querySelectorAll("tbody tr");
    expect(rows[1].className).toMatch(/dup/);
    expect(plain(rows[0].textContent)).toContain("ООО Ромашка (в справочнике)");
    expect(table.querySelectorAll("select")).toHaveLength(0);
    fireEvent.click(within(rows[0] as HTMLElement).getByRole("button", { name: "Категория" }));
    fireEvent.change(within(rows[0] as HTMLElement).getByLabelText("Категория"), { target: { value: "" } });
    expect(within(rows[0] as HTMLElement).getByRole("button", { name: "Категория" }).textContent).toBe("— без категории —");

    shell.answer("dds_import_kept_statement", { inserted: 2, total: 3, skipped: 1 });
    fireEvent.click(button("Импортировать (2)"));
    await screen.findByText("Импортировано 2 из 3 операций. Пропущено дубликатов: 1.");
    expect(shell.callsOf("dds_import_kept_statement")).toEqual([{ previewId: "p1", accountId: 1, choices: [{ position: 0, category_id: null }] }]);
    expect(shell.count("dds_statement_rows")).toBe(0);
    expect(screen.queryByTestId("statement-preview")).toBeNull();
  });

  it("draws a window of a 5,000-line statement read a page at a time, with one picker at a time, and imports every choice", async () => {
    await openBank();
    const lines = Array.from({ length: 5000 }, (_, i) => parsed({ import_hash: `h${i}`, is_duplicate: i % 1000 === 999 }));
    answerStatement(lines);
    choose(new File(["x"], "s.csv"));
    const table = await screen.findByTestId("statement-preview");
    const drawn = () => [...table.querySelectorAll("tbody tr")].filter((row) => !row.hasAttribute("aria-hidden"));
    expect(drawn().length).toBeLessThan(60);
    expect(plain(drawn()[0].textContent)).toContain("Логистика");

    const pick = (row: Element, value: string) => {
      fireEvent.click(within(row as HTMLElement).getByRole("button", { name: "Категория" }));
      expect(table.querySelectorAll("select")).toHaveLength(1);
      fireEvent.change(within(row as HTMLElement).getByLabelText("Категория"), { target: { value } });
      expect(table.querySelectorAll("select")).toHaveLength(0);
    };
    pick(drawn()[3], "22");

    // Scrolled to the end, the window holds the last rows and none of the first.
    const box = table.parentElement!;
    Object.defineProperty(box, "scrollTop", { configurable: true, value: 4990 * 36 });
    fireEvent.scroll(box);
    await waitFor(() => expect(plain(drawn().at(-1)!.textContent)).toContain("⚠ Дубликат"));
    expect(drawn().length).toBeLessThan(60);
    const last = drawn().at(-2)!;
    pick(last, "");

    expect(shell.callsOf("dds_statement_rows")).toEqual([{ previewId: "p1", offset: 4800, limit: 200 }]);

    shell.answer("dds_import_kept_statement", { inserted: 4995, total: 4995, skipped: 0 });
    fireEvent.click(button("Импортировать (4995)"));
    await screen.findByText("Импортировано 4995 из 4995 операций. Пропущено дубликатов: 0.");
    expect(shell.callsOf("dds_import_kept_statement")).toEqual([
      { previewId: "p1", accountId: 1, choices: [{ position: 3, category_id: 22 }, { position: 4998, category_id: null }] },
    ]);
  });

  it("dims every duplicate and disables the import at 0", async () => {
    await openBank();
    answerStatement([parsed({ is_duplicate: true })]);
    choose(new File(["x"], "s.csv"));
    await screen.findByTestId("statement-preview");
    expect(button("Импортировать (0)").disabled).toBe(true);
  });

  it("says so when nothing is recognised, and with the chosen bank", async () => {
    await openBank();
    fireEvent.change(screen.getByLabelText(/Банк/), { target: { value: "sber" } });
    answerStatement([]);
    choose(new File(["x"], "s.csv"));
    await screen.findByText("Не удалось распознать операции в файле. Проверьте формат выписки.");
    expect((shell.callsOf("dds_preview_statement")[0] as { bank: string }).bank).toBe("sber");
    expect(screen.queryByTestId("statement-preview")).toBeNull();
  });
});

describe("danger zone", () => {
  it("asks first, then clears and reports the count", async () => {
    await openBank();
    shell.answer("dds_clear_data", 42);
    fireEvent.click(button("🗑 Очистить данные ДДС"));
    expect(shell.count("dds_clear_data")).toBe(0);
    fireEvent.click(button("Отмена"));
    fireEvent.click(button("🗑 Очистить данные ДДС"));
    fireEvent.click(button("⚠ Подтвердить — удалить все операции"));
    await screen.findByText(
      "Удалено операций: 42. Справочники сохранены. Создана резервная копия (откат — Настройки → База данных → Резервные копии).",
    );
    expect(shell.count("dds_clear_data")).toBe(1);
    expect(button("🗑 Очистить данные ДДС")).toBeTruthy();
  });
});

async function sheetFile(rows: Cell[][]) {
  const [header, ...data] = rows;
  return new File([new Uint8Array(await writeSheet("ДДС", header as string[], data, []))], "history.xlsx");
}

async function openWizard(rows: Cell[][]) {
  renderPageAt("/finances", ImportTab);
  fireEvent.change(screen.getByLabelText("Что импортируем"), { target: { value: "excel" } });
  // The bank panel read the references once; the wizard reads them again.
  await waitFor(() => expect(shell.count("dds_get_accounts")).toBe(2));
  choose(await sheetFile(rows));
  await screen.findByTestId("sheet-grid");
}

describe("spreadsheet wizard", () => {
  const history: Cell[][] = [
    ["Дата", "Сумма", "Счёт", "Назначение"],
    ["05.03.2024", "-1 234,50", "Касса", "Аренда"],
    ["06.03.2024", "нет", "Новый кошелёк", "Ошибка"],
    ["07.03.2024", 500, "Новый кошелёк", "Выручка"],
  ];

  it("maps, creates an account, previews, lists the quarantine and commits", async () => {
    await openWizard(history);
    fireEvent.click(button("Далее: сопоставить колонки →"));
    expect((screen.getByLabelText("Сумма") as HTMLSelectElement).value).toBe("1");
    fireEvent.click(button("Далее: справочники →"));
    const values = screen.getAllByTestId("value-row");
    expect(values.map((row) => row.querySelector("span")!.textContent)).toEqual(["Касса", "Новый кошелёк"]);
    expect((within(values[0]).getByRole("button") as HTMLButtonElement).disabled).toBe(true);

    shell.answer("dds_save_account", 9);
    shell.answer("dds_get_accounts", [{ id: 2, name: "Касса", acc_type: "cash", is_active: true }, { id: 9, name: "Новый кошелёк", acc_type: "bank", is_active: true }]);
    fireEvent.click(within(values[1]).getByRole("button", { name: "＋ создать" }));
    await waitFor(() => expect((within(screen.getAllByTestId("value-row")[1]).getByRole("combobox") as HTMLSelectElement).value).toBe("9"));
    expect(shell.callsOf("dds_save_account")).toEqual([{ account: { name: "Новый кошелёк", acc_type: "bank", sort_order: 0, is_active: true } }]);

    shell.answer("dds_preview_import_rows", { duplicate_flags: [false, true], new_count: 1, duplicate_count: 1, income_total: 500, expense_total: 1234.5 });
    fireEvent.click(button("Далее: предпросмотр →"));
    await screen.findByTestId("preview-step");
    const sent = shell.callsOf("dds_preview_import_rows")[0] as { rows: { account_id: number; amount: number; direction: string }[] };
    expect(sent.rows.map((r) => [r.direction, r.amount, r.account_id])).toEqual([
      ["expense", 1234.5, 2],
      ["income", 500, 9],
    ]);
    expect(plain(screen.getByTestId("quarantine").textContent)).toContain("⚠ Не распознано строк: 1 (не будут импортированы)строка 3: не распознана сумма");
    const preview = screen.getByTestId("import-preview").querySelectorAll("tbody tr");
    expect(preview[1].className).toMatch(/dim/);

    shell.fail("dds_commit_import_rows", "база занята");
    fireEvent.click(button("Импортировать (1)"));
    await screen.findByText("база занята");
    expect(screen.getByTestId("preview-step")).toBeTruthy();

    shell.answer("dds_commit_import_rows", { inserted: 1, total: 2, skipped: 1 });
    fireEvent.click(button("Импортировать (1)"));
    await screen.findByText("Импортировано 1 из 2. Пропущено дубликатов: 1.");
    const commit = shell.callsOf("dds_commit_import_rows").at(-1) as { rows: unknown[]; fileBytes: number[]; fileName: string };
    expect([commit.rows.length, commit.fileName, commit.fileBytes.length > 100]).toEqual([2, "history.xlsx", true]);
    expect(screen.queryByTestId("sheet-grid")).toBeNull();
  });

  it("refuses a binary file named .xlsx before the mapping, dropping the rows of the file before", async () => {
    await openWizard(history);
    choose(new File([Uint8Array.from({ length: 400 }, (_, at) => (at * 37) % 256)], "history.xlsx"));
    expect(await screen.findByText("Ошибка чтения файла: это не книга Excel .xlsx: содержимое файла другого формата")).toBeTruthy();
    expect(screen.queryByTestId("sheet-grid")).toBeNull();
    expect(screen.queryByRole("button", { name: "Далее: сопоставить колонки →" })).toBeNull();
  });

  it.each([
    ["an empty CSV", ""],
    ["a CSV of a byte-order mark and blank lines", "\uFEFF\n\n"],
  ])("says the file is empty for %s, as the bank statement import does", async (_name, text) => {
    await openWizard(history);
    choose(new File([text], "history.csv"));
    expect(await screen.findByText("Пустой файл")).toBeTruthy();
    expect(screen.queryByTestId("sheet-grid")).toBeNull();
    expect(screen.queryByRole("button", { name: "Далее: сопоставить колонки →" })).toBeNull();
  });

  it("says before the mapping that a CSV holding only its header has no data rows", async () => {
    await openWizard(history);
    choose(new File(["Дата;Сумма\n"], "history.csv"));
    expect(await screen.findByText("Нет строк данных под строкой заголовков")).toBeTruthy();
    expect(screen.queryByTestId("sheet-grid")).toBeNull();
    expect(screen.queryByRole("button", { name: "Далее: сопоставить колонки →" })).toBeNull();
  });

  it("stays on the file step when the header row chosen is the last one", async () => {
    await openWizard(history);
    fireEvent.change(screen.getByLabelText("Строка заголовков (№ в файле)"), { target: { value: "4" } });
    fireEvent.click(button("Далее: сопоставить колонки →"));
    expect(screen.getByText("Нет строк данных под строкой заголовков")).toBeTruthy();
    expect(screen.queryByTestId("map-step")).toBeNull();
    fireEvent.change(screen.getByLabelText("Строка заголовков (№ в файле)"), { target: { value: "1" } });
    fireEvent.click(button("Далее: сопоставить колонки →"));
    expect(screen.getByTestId("map-step")).toBeTruthy();
    expect(screen.queryByText("Нет строк данных под строкой заголовков")).toBeNull();
  });

  it("numbers the grid and the quarantine by the file's lines, blank ones counted, the header taken from the first filled line", async () => {
    await openWizard(history);
    choose(new File(["\nДата;Сумма\n\n05.03.2024;1a2\n;\n06.03.2024;2x\n07.03.2024;500\n\n"], "history.csv"));
    await waitFor(() => expect(screen.getByTestId("sheet-grid").querySelectorAll("tr")).toHaveLength(7));
    expect(screen.getByLabelText("Строка заголовков (№ в файле)")).toHaveProperty("value", "2");
    const header = screen.getByTestId("sheet-grid").querySelectorAll("tr")[1];
    expect([...header.querySelectorAll("td")].map((cell) => cell.textContent)).toEqual(["2", "Дата", "Сумма"]);
    fireEvent.click(button("Далее: сопоставить колонки →"));
    expect((screen.getByLabelText("Сумма") as HTMLSelectElement).value).toBe("1");
    fireEvent.click(button("Далее: справочники →"));
    shell.answer("dds_preview_import_rows", { duplicate_flags: [false], new_count: 1, duplicate_count: 0, income_total: 500, expense_total: 0 });
    fireEvent.click(button("Далее: предпросмотр →"));
    await screen.findByTestId("preview-step");
    expect(plain(screen.getByTestId("quarantine").textContent)).toContain(
      "⚠ Не распознано строк: 2 (не будут импортированы)строка 4: не распознана сумма · дата: 05.03.2024 · сумма: 1a2строка 6: не распознана сумма",
    );
  });

  it("shows a refused commit's error once, with the prefix the native text carries", async () => {
    await openWizard(history);
    fireEvent.click(button("Далее: сопоставить колонки →"));
    fireEvent.click(button("Далее: справочники →"));
    shell.answer("dds_preview_import_rows", { duplicate_flags: [false], new_count: 1, duplicate_count: 0, income_total: 500, expense_total: 0 });
    fireEvent.click(button("Далее: предпросмотр →"));
    await screen.findByTestId("preview-step");
    shell.fail("dds_commit_import_rows", "Ошибка импорта: database is locked");
    fireEvent.click(button(/^Импортировать/));
    expect(await screen.findByText("Ошибка импорта: database is locked")).toBeTruthy();
    expect(screen.queryByText(/Ошибка импорта: Ошибка импорта/)).toBeNull();
  });

  it("stops without recognised rows, and needs the required fields", async () => {
    await openWizard([["Дата", "Сумма"], ["не дата", "1"]]);
    fireEvent.click(button("Далее: сопоставить колонки →"));
    fireEvent.change(screen.getByLabelText("Сумма"), { target: { value: "" } });
    expect(screen.getByText("Сопоставьте обязательные поля (отмечены *), чтобы продолжить.")).toBeTruthy();
    expect(button("Далее: справочники →").disabled).toBe(true);
    fireEvent.click(screen.getByText("Две колонки: приход и расход"));
    fireEvent.click(screen.getAllByRole("radio")[0]);
    fireEvent.click(button("Далее: справочники →"));
    expect(screen.getByText("Колонки счёта / статьи / контрагента не выбраны — справочники сопоставлять не нужно.")).toBeTruthy();
    fireEvent.click(button("Далее: предпросмотр →"));
    expect(screen.getByText("Нет распознанных строк — проверьте маппинг колонок.")).toBeTruthy();
    expect(shell.count("dds_preview_import_rows")).toBe(0);
  });
});
