// What the address of "/monitoring" selects: the tab, the reputation tab's first sub-tab and the
// review whose details open at once.

export type MonitoringTab = "reputation" | "penalties" | "slots";
export type InitialSubTab = "distribution" | "list" | "questions";

const TABS: readonly MonitoringTab[] = ["reputation", "penalties", "slots"];
const SUB_TABS: readonly InitialSubTab[] = ["distribution", "list", "questions"];

type Param = string | string[] | undefined;

// A parameter given twice counts by its first value.
const single = (value: Param): string | undefined => (Array.isArray(value) ? value[0] : value);

/** The tab the `tab` parameter names; anything else selects the reputation tab. */
export function tabFromParam(value: Param): MonitoringTab {
  const tab = single(value);
  return TABS.find((known) => known === tab) ?? "reputation";
}

/** The `sub` value when the reputation tab accepts it; otherwise none, which leaves its own default. */
export function subTabFromParam(value: Param): InitialSubTab | undefined {
  const sub = single(value);
  return SUB_TABS.find((known) => known === sub);
}

/** The `review` id, or none when it is missing or empty. */
export function reviewFromParam(value: Param): string | undefined {
  const review = single(value);
  return review ? review : undefined;
}
