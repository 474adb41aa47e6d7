// The federal districts in the order every logistics axis uses; other names follow by code points.
export const DISTRICT_ORDER = ["ЦФО", "СЗФО", "ПФО", "ЮФО", "СКФО", "УФО", "СФО", "ДВФО"];

export function districtAxis(names: Iterable<string>): string[] {
  const present = new Set(names);
  const known = DISTRICT_ORDER.filter((name) => present.has(name));
  const others = [...present].filter((name) => !DISTRICT_ORDER.includes(name)).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return [...known, ...others];
}
