// A long list read from the native side a page at a time, by key: the first page comes with the
// count of the whole list, and each next page is read after the last row of the page before it
// (in the list's order), so a row stored or deleted meanwhile neither repeats a row nor hides one.
// Going back reads a page again from where it started. Only the latest read is shown.
import { createSignal } from "solid-js";
import { pagesOf } from "./paging";

export interface FirstPage<Row> {
  rows: Row[];
  /** Every row of the list, on all its pages. */
  total: number;
}

export interface KeyedList<Row, Key> {
  first: () => Promise<FirstPage<Row>>;
  /** The page after `key`'s row; with its count when the read gives one. */
  after: (key: Key) => Promise<Row[] | FirstPage<Row>>;
}

export function createKeyedPages<Row, Key>(size: number, keyOf: (row: Row) => Key, failed: (error: unknown) => void) {
  const [rows, setRows] = createSignal<Row[]>([]);
  const [total, setTotal] = createSignal(0);
  const [page, setPage] = createSignal(1);
  const [loading, setLoading] = createSignal(false);
  const [busy, setBusy] = createSignal(false);
  let list: KeyedList<Row, Key> | null = null;
  // The key of each page's last row, for the list shown: page n + 1 starts after that of page n.
  let lastKeys: Key[] = [];
  let latest = 0;

  const settle = (ticket: number) => {
    if (ticket !== latest) return;
    setLoading(false);
    setBusy(false);
  };

  /** Shows the first page of `next`; a failure shows an empty list and is handed to `failed`. */
  const show = async (next: KeyedList<Row, Key>) => {
    const ticket = ++latest;
    list = next;
    lastKeys = [];
    setLoading(true);
    setBusy(true);
    try {
      const answer = await next.first();
      if (ticket !== latest) return;
      setTotal(answer.total);
      setRows(answer.rows ?? []);
      setPage(1);
    } catch (error) {
      if (ticket !== latest) return;
      setTotal(0);
      setRows([]);
      setPage(1);
      failed(error);
    } finally {
      settle(ticket);
    }
  };

  /** Page `number` read from where it starts; a failure keeps the page shown. */
  const read = async (number: number) => {
    const current = list;
    const start = lastKeys[number - 2];
    if (!current || (number > 1 && start === undefined)) return;
    const ticket = ++latest;
    setBusy(true);
    try {
      const answer = number === 1 ? await current.first() : await current.after(start);
      if (ticket !== latest) return;
      const read = Array.isArray(answer) ? { rows: answer, total: total() } : answer;
      setTotal(read.total);
      setRows(read.rows ?? []);
      setPage(number);
    } catch (error) {
      if (ticket === latest) failed(error);
    } finally {
      settle(ticket);
    }
  };

  /** The page before or after the one shown. */
  const goTo = async (number: number) => {
    const shown = rows();
    if (!list || busy() || Math.abs(number - page()) !== 1 || number < 1 || number > pagesOf(total(), size)) return;
    if (shown.length > 0) lastKeys[page() - 1] = keyOf(shown[shown.length - 1]);
    await read(number);
  };

  /** The page shown read again, after a change of its rows. */
  const refresh = () => read(page());

  const pages = () => pagesOf(total(), size);
  return { rows, total, page, pages, loading, busy, show, goTo, refresh };
}
