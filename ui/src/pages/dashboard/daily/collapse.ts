// The open state of the daily tab's collapsible sections, kept in local storage as "1" or "0".
const KEY_PREFIX = "dashboard_collapse_";

/** The ABC/XYZ section: its figures are read only while it is open. */
export const ABC_SECTION = "abc_xyz";

export function readSectionOpen(id: string, byDefault: boolean): boolean {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(KEY_PREFIX + id);
  } catch {
    // Without storage the section keeps its default.
  }
  return stored === "1" ? true : stored === "0" ? false : byDefault;
}

export function writeSectionOpen(id: string, open: boolean): void {
  try {
    localStorage.setItem(KEY_PREFIX + id, open ? "1" : "0");
  } catch {
    // The state then lasts as long as the page.
  }
}
