// The open-amounts modal's computations: bucket sums of a list, the chip filter, group keys.
import type { AgingBucket, OpenGroup, OpenList } from "./types";

export type AgingChip = AgingBucket | "all";

export const AGING_CHIPS: { bucket: AgingBucket; label: string; tone: string }[] = [
  { bucket: "overdue", label: "Просрочено", tone: "var(--color-error)" },
  { bucket: "due_7d", label: "Ближайшие 7 дней", tone: "var(--color-warning)" },
  { bucket: "due_30d", label: "8–30 дней", tone: "var(--color-primary)" },
  { bucket: "later", label: "Позже", tone: "var(--color-text-secondary)" },
];

/** The sums of a list's groups, per bucket and in all. */
export function agingSums(groups: OpenGroup[]): Record<AgingChip, number> {
  const sums: Record<AgingChip, number> = { all: 0, overdue: 0, due_7d: 0, due_30d: 0, later: 0 };
  for (const group of groups) {
    sums.all += group.total;
    for (const { bucket } of AGING_CHIPS) sums[bucket] += group[bucket];
  }
  return sums;
}

/** Each group with only its operations of the chip's bucket; groups left with none are dropped. */
export function groupsOfChip(groups: OpenGroup[], chip: AgingChip): OpenGroup[] {
  if (chip === "all") return groups;
  return groups
    .map((group) => ({ ...group, transactions: group.transactions.filter((tx) => tx.aging_bucket === chip) }))
    .filter((group) => group.transactions.length > 0);
}

/** What an open group is remembered by across reloads. */
export const groupKey = (list: OpenList, group: OpenGroup): string => `${list}|${group.counterparty_id ?? "null"}|${group.name}`;

export const STATUS_LABELS: Record<string, string> = { pending: "Ожидается", planned: "Запланировано" };
