// Guessing the column of each ledger field from the header texts.
import { DETECTION_ORDER, FIELDS, MODE_FIELDS, type AmountMode, type Mapping } from "./fields";

export function detectColumns(headers: string[], mode: AmountMode): Mapping {
  const offered = MODE_FIELDS[mode];
  const lowered = headers.map((header) => header.trim().toLowerCase());
  const taken = new Set<number>();
  const mapping: Mapping = {};
  for (const field of DETECTION_ORDER) {
    if (!offered.includes(field)) continue;
    const column = lowered.findIndex((header, i) => !taken.has(i) && FIELDS[field].words.some((word) => header.includes(word)));
    mapping[field] = column >= 0 ? column : null;
    if (column >= 0) taken.add(column);
  }
  return mapping;
}
