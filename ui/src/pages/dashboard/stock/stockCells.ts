// The snapshot's stock cells of one product or one warehouse, read from the native side when first
// shown and kept with the tab's state, so that a tab switch or a second opening reads nothing.
import { get_stock_cells } from "../../../api/commands";
import { useDashboard } from "../context";
import type { StockCell } from "./sizePivot";

export type CellsOf = { nmId: number } | { officeName: string };

const keyOf = (of: CellsOf) => ("nmId" in of ? `nm:${of.nmId}` : `office:${of.officeName}`);

/** The cells of `of`: none until read (and when the read failed, an empty list). */
export function useStockCells(of: () => CellsOf): () => StockCell[] | null {
  const { state } = useDashboard();
  const [cells, setCells] = state.tabs.stock.cells;
  const asking = new Set<string>();
  return () => {
    const wanted = of();
    const key = keyOf(wanted);
    const known = cells()[key];
    if (known) return known;
    if (!asking.has(key)) {
      asking.add(key);
      const read = "nmId" in wanted ? get_stock_cells<StockCell[]>(wanted.nmId, null) : get_stock_cells<StockCell[]>(null, wanted.officeName);
      void read
        .then(
          (list) => (Array.isArray(list) ? list : []),
          () => [],
        )
        .then((list) => setCells({ ...cells(), [key]: list }));
    }
    return null;
  };
}
