// The send queue a page of 50 at a time, in the order the tab lists it: a status after another
// (queueStatusOrder), newest first within each. The count of each status tells which statuses a
// page spans and where in each it starts; the page asks each of them for its part.
import { createSignal } from "solid-js";
import { count_response_queue, list_response_queue_page } from "../../../api/commands";
import { pagesOf } from "../../../shared/paging";
import { queueStatusOrder, type QueueEntry } from "./records";

export const QUEUE_PAGE = 50;

export interface StatusCount {
  status: string;
  count: number;
}

/** The part of each status that page `page` holds: its offset within the status and how many. */
export function partsOfPage(counts: readonly StatusCount[], page: number, size = QUEUE_PAGE) {
  const byStatus = new Map(counts.map((entry) => [entry.status, entry.count]));
  const parts: { status: string; offset: number; limit: number }[] = [];
  let skip = (page - 1) * size;
  let left = size;
  for (const status of queueStatusOrder([...byStatus.keys()])) {
    const count = byStatus.get(status) ?? 0;
    if (left === 0) break;
    if (skip >= count) {
      skip -= count;
      continue;
    }
    const limit = Math.min(count - skip, left);
    parts.push({ status, offset: skip, limit });
    left -= limit;
    skip = 0;
  }
  return parts;
}

export function createQueuePages(report: (failure: unknown) => void) {
  const [entries, setEntries] = createSignal<QueueEntry[]>([]);
  const [total, setTotal] = createSignal(0);
  const [page, setPage] = createSignal(1);
  const [busy, setBusy] = createSignal(false);
  let latest = 0;

  /** The counts again and page `number` of them (the last page when the queue shrank below it). */
  const load = async (number = page()) => {
    const ticket = ++latest;
    setBusy(true);
    try {
      const counts = await count_response_queue();
      const all = counts.reduce((sum, entry) => sum + entry.count, 0);
      const shown = Math.min(Math.max(1, number), pagesOf(all, QUEUE_PAGE));
      const parts = await Promise.all(
        partsOfPage(counts, shown).map((part) => list_response_queue_page<QueueEntry[]>(part.status, part.offset, part.limit)),
      );
      if (ticket !== latest) return;
      setTotal(all);
      setEntries(parts.flat());
      setPage(shown);
    } catch (failure) {
      report(failure);
    } finally {
      if (ticket === latest) setBusy(false);
    }
  };

  const pages = () => pagesOf(total(), QUEUE_PAGE);
  return { entries, total, page, pages, busy, load };
}

export type QueuePages = ReturnType<typeof createQueuePages>;
