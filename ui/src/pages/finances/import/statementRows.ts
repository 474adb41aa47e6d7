// The rows of the statement previewed, read from the native side a page at a time as the table's
// window reaches them: the first page comes with the preview, and a page is asked once.
import { createSignal } from "solid-js";
import { dds_statement_rows } from "../../../api/commands";
import { pagesOf, STATEMENT_PAGE_SIZE, type DdsParsedTransaction, type StatementPreview } from "./statement";

export function createStatementRows(onError: (text: string) => void) {
  const [pages, setPages] = createSignal<ReadonlyMap<number, DdsParsedTransaction[]>>(new Map());
  let previewId: string | null = null;
  const asked = new Set<number>();

  /** Starts over with the rows of `preview` (none: no preview). */
  function show(preview: StatementPreview | null) {
    previewId = preview?.preview_id ?? null;
    asked.clear();
    setPages(preview ? new Map([[0, preview.transactions]]) : new Map());
    if (preview) asked.add(0);
  }

  /** Reads the pages of the rows `first` … `last − 1` not read or asked yet. */
  function want(first: number, last: number) {
    const id = previewId;
    if (id === null) return;
    for (const page of pagesOf(first, last)) {
      if (asked.has(page)) continue;
      asked.add(page);
      dds_statement_rows<DdsParsedTransaction[]>(id, page * STATEMENT_PAGE_SIZE, STATEMENT_PAGE_SIZE).then(
        (rows) => {
          if (id === previewId) setPages((old) => new Map(old).set(page, rows));
        },
        (failure) => {
          if (id !== previewId) return;
          asked.delete(page);
          onError(String(failure));
        },
      );
    }
  }

  /** The row at `position`, once its page is read. */
  const at = (position: number): DdsParsedTransaction | undefined =>
    pages().get(Math.floor(position / STATEMENT_PAGE_SIZE))?.[position % STATEMENT_PAGE_SIZE];

  return { show, want, at };
}
