export type ColorScheme = "light" | "dark";

export const THEME_STORAGE_KEY = "ql:theme";
const SCHEME_ATTRIBUTE = "data-color-scheme";

function storedScheme(): ColorScheme | null {
  try {
    const saved = window.localStorage.getItem(THEME_STORAGE_KEY);
    return saved === "light" || saved === "dark" ? saved : null;
  } catch {
    return null;
  }
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia("(prefers-color-scheme: dark)").matches;
  } catch {
    return false;
  }
}

/** The saved choice, else the system's preference, else light. */
export function initialColorScheme(): ColorScheme {
  return storedScheme() ?? (systemPrefersDark() ? "dark" : "light");
}

export function applyColorScheme(scheme: ColorScheme): void {
  try {
    document.documentElement.setAttribute(SCHEME_ATTRIBUTE, scheme);
  } catch {
    // The screen keeps its scheme; nothing else depends on the attribute write.
  }
}

export function currentColorScheme(): ColorScheme {
  return document.documentElement.getAttribute(SCHEME_ATTRIBUTE) === "dark" ? "dark" : "light";
}

/** Switches "dark" to "light" and anything else to "dark", applies and stores the result. */
export function toggleColorScheme(current: string | null): ColorScheme {
  const next: ColorScheme = current === "dark" ? "light" : "dark";
  applyColorScheme(next);
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, next);
  } catch {
    // Unsaved choice: the screen still switches.
  }
  return next;
}
