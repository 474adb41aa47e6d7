// The geography drill-down's place: no entry is the country level, one a district, more a region;
// and the count of what the top-10 charts leave out.
import { countRu } from "../../../shared/plural";

export type GeoLevel = "country" | "district" | "region";

export const levelOf = (breadcrumb: string[]): GeoLevel => (breadcrumb.length === 0 ? "country" : breadcrumb.length === 1 ? "district" : "region");

export const parentOf = (breadcrumb: string[]): string | null => breadcrumb.at(-1) ?? null;

export function geoTitle(breadcrumb: string[]): string {
  const parent = parentOf(breadcrumb);
  switch (levelOf(breadcrumb)) {
    case "country":
      return "Топ регионов по выручке (страна)";
    case "district":
      return `Топ округов: ${parent}`;
    case "region":
      return `Топ областей: ${parent}`;
  }
}

/** "+ ещё N" under a chart of the top 10. */
export const moreThanTen = (total: number): number => Math.max(0, total - 10);

/** "+ ещё 1 склад", "+ ещё 3 склада", "+ ещё 5 складов" under the top 10 warehouses. */
export const moreWarehouses = (total: number): string => `+ ещё ${countRu(moreThanTen(total), "склад", "склада", "складов")}`;
