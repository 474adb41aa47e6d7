// The charted series of one set, shared by its KPI panel (the cards' "на графике" marks) and the
// tab's main chart. Lives in the dashboard's page state.
import { createSignal } from "solid-js";
import { chartedForFeatured, readCharted, sameList, toggledCharted, writeCharted } from "./arrangement";
import type { MetricCatalogue } from "./catalogues";

export interface ChartedList {
  /** The charted value keys, in order. */
  charted: () => string[];
  isCharted: (valueKey: string) => boolean;
  /** A card click: add its value key, or remove it unless it is the last one. */
  toggle: (valueKey: string) => void;
  /** The panel's featured list changed: keep only featured keys. */
  followFeatured: (featuredIds: string[]) => void;
}

export function createChartedList(catalogue: MetricCatalogue): ChartedList {
  const [charted, setCharted] = createSignal(readCharted(catalogue));
  const replace = (keys: string[]) => {
    if (sameList(keys, charted())) return;
    setCharted(keys);
    writeCharted(catalogue, keys);
  };
  return {
    charted,
    isCharted: (valueKey) => charted().includes(valueKey),
    toggle: (valueKey) => replace(toggledCharted(charted(), valueKey)),
    followFeatured: (featuredIds) => replace(chartedForFeatured(charted(), featuredIds, catalogue)),
  };
}
