// The distinct account, category and counterparty texts of a file, matched by name to the references.
import { cellText, type Cell } from "../../../../shared/sheet";
import type { Mapping } from "./fields";

export type ValueMap = Map<string, number | null>;

export interface Reconciliation {
  accounts: ValueMap;
  categories: ValueMap;
  counterparties: ValueMap;
}

interface Named {
  id?: number;
  name: string;
}

const collator = new Intl.Collator("ru");

function distinct(rows: Cell[][], columns: (number | null | undefined)[]): string[] {
  const values = new Set<string>();
  for (const row of rows) {
    for (const column of columns) {
      if (column == null) continue;
      const text = cellText(row[column]).trim();
      if (text !== "") values.add(text);
    }
  }
  return [...values].sort(collator.compare);
}

function matchByName(values: string[], references: Named[]): ValueMap {
  const byName = new Map(references.map((ref) => [ref.name.trim().toLowerCase(), ref.id ?? null]));
  return new Map(values.map((value) => [value, byName.get(value.toLowerCase()) ?? null]));
}

export function reconcile(
  dataRows: Cell[][],
  mapping: Mapping,
  refs: { accounts: Named[]; categories: Named[]; counterparties: Named[] },
): Reconciliation {
  return {
    accounts: matchByName(distinct(dataRows, [mapping.account, mapping.to_account]), refs.accounts),
    categories: matchByName(distinct(dataRows, [mapping.category]), refs.categories),
    counterparties: matchByName(distinct(dataRows, [mapping.counterparty]), refs.counterparties),
  };
}
