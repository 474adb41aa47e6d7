// Opening the settings page on one of its tabs over the fake shell, the shell its product tabs
// read from, handing a file to a drop zone, and the products and recompute notices the tabs' tests
// share.
import { fireEvent, screen } from "@solidjs/testing-library";
import * as XLSX from "@e965/xlsx";
import type { PnlRecomputeNotice } from "../../../src/api/events";
import SettingsPage from "../../../src/pages/settings/SettingsPage";
import { ok } from "../../api/fake_transport";
import { FakeShell, settle } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";

export async function openSettingsTab(label: string) {
  renderPageAt("/settings", SettingsPage);
  if (label !== "Константы") fireEvent.click(screen.getByRole("tab", { name: label }));
  await settle();
}

/** A fake shell that answers what the cost-price and plan tabs read on opening: `skus` as the
 * products, and no attributes, supplies or plan values. */
export function productTabsShell(skus = [{ nm_id: 101, name: "Футболка" }]): FakeShell {
  const shell = new FakeShell();
  shell.answer("get_unique_skus", skus);
  shell.answer("get_product_attributes", []);
  shell.answer("get_supplies", []);
  answerPlans(shell, []);
  return shell;
}

interface StoredPlan {
  id: number;
  date: string;
  product_id: number;
  plan_metric: string;
  value: number;
}

/** Answers the plans table's pages as the native side keeps `plans`: filtered, newest day first,
 * then by product and id, a page after its `after` row. */
export function answerPlans(shell: FakeShell, plans: StoredPlan[]) {
  const order = (a: StoredPlan, b: StoredPlan) =>
    a.date !== b.date ? (a.date < b.date ? 1 : -1) : a.product_id - b.product_id || a.id - b.id;
  shell.transport.answer("get_plan_values_page", (body) => {
    const { query } = body as { query: { search: string; date_from: string; date_to: string; after: StoredPlan | null; limit: number } };
    const kept = plans
      .filter(
        (plan) =>
          String(plan.product_id).includes(query.search) &&
          (!query.date_from || plan.date >= query.date_from) &&
          (!query.date_to || plan.date <= query.date_to),
      )
      .sort(order);
    const start = query.after ? kept.findIndex((plan) => order(plan, query.after!) > 0) : 0;
    const from = start < 0 ? kept.length : start;
    return ok({ total: plans.length, matching: kept.length, rows: kept.slice(from, from + query.limit) });
  });
}

/** A one-sheet .xlsx file of a header and rows. */
export function workbookFile(name: string, lines: unknown[][]): File {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(lines), "Лист1");
  return new File([new Uint8Array(XLSX.write(book, { type: "array", bookType: "xlsx" }))], name);
}

export function chooseFile(file: File, input: HTMLElement = screen.getByTestId("file-input")) {
  fireEvent.change(input, { target: { files: [file] } });
}

/** The workbook behind the bytes a `save_template_file` call sent. */
export function sentWorkbook(call: unknown) {
  const { data, filename } = call as { data: number[]; filename: string };
  const book = XLSX.read(new Uint8Array(data), { type: "array", cellStyles: true });
  const sheet = book.Sheets[book.SheetNames[0]];
  return {
    filename,
    sheetNames: book.SheetNames,
    lines: XLSX.utils.sheet_to_json<unknown[]>(sheet, { header: 1, defval: null }),
    widths: sheet["!cols"]?.map((column) => column.wch),
  };
}

/** Three products of the cost-price and plan tabs. */
export const SKUS = [
  { nm_id: 101, name: "Футболка" },
  { nm_id: 102, name: "Шорты" },
  { nm_id: 103, name: "Кепка" },
];

/** A "pnl_recompute" event, done over all days unless given. */
export const notice = (fields: Partial<PnlRecomputeNotice>): PnlRecomputeNotice => ({
  state: "done",
  date_from: null,
  date_to: null,
  error: null,
  ...fields,
});
