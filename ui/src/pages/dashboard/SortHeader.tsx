// A column header that sorts its table: a click sorts by its key (a new key in `firstDescending`
// order, the same key reversed), and the sorted one carries "▲" or "▼". Without a key it is text.
import { nextSort, sortMark, type TableSort } from "./tableSort";

export default function SortHeader<K extends string>(props: {
  header: string;
  sortKey: K | null;
  sort: TableSort<K>;
  onSort: (sort: TableSort<K>) => void;
  firstDescending?: boolean;
  title?: string;
}) {
  return (
    <th
      title={props.title}
      data-sortable={props.sortKey ? "" : undefined}
      onClick={() => props.sortKey && props.onSort(nextSort(props.sort, props.sortKey, props.firstDescending ?? true))}
    >
      {props.header}
      {props.sortKey ? sortMark(props.sort, props.sortKey) : ""}
    </th>
  );
}
