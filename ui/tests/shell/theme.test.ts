// The colour scheme a page starts with, from the stored choice or the system's, and its toggle.
import { afterEach, describe, expect, it, vi } from "vitest";
import { initialColorScheme, toggleColorScheme } from "../../src/shell/theme";
import { fakeStorage, fakeSystemPreference } from "../support/color_scheme";

const throwing = (): never => {
  throw new Error("storage unavailable");
};

afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("data-color-scheme");
  document.body.innerHTML = "";
});

describe("initial colour scheme", () => {
  it.each([
    ["stored light under a dark system", () => "light", true, "light"],
    ["stored dark under a light system", () => "dark", false, "dark"],
    ["an unknown stored value, dark system", () => "Dark", true, "dark"],
    ["nothing stored, light system", () => null, false, "light"],
    ["throwing storage, dark system", throwing, true, "dark"],
    ["throwing storage and media query", throwing, "throws", "light"],
  ] as [string, () => string | null, boolean | "throws", string][])("%s → %s", (_name, get, prefersDark, expected) => {
    fakeStorage({ get });
    fakeSystemPreference(prefersDark);
    expect(initialColorScheme()).toBe(expected);
  });
});

describe("theme toggle", () => {
  it.each([
    ["dark", "light"],
    ["light", "dark"],
    [null, "dark"],
    ["sepia", "dark"],
  ])("%s → %s, applied and stored", (current, expected) => {
    const stored: string[] = [];
    fakeStorage({ set: (value) => stored.push(value) });
    expect(toggleColorScheme(current)).toBe(expected);
    expect(document.documentElement.getAttribute("data-color-scheme")).toBe(expected);
    expect(stored).toEqual([expected]);
  });

  it("still switches the screen when storing fails", () => {
    fakeStorage({ set: throwing });
    toggleColorScheme("light");
    expect(document.documentElement.getAttribute("data-color-scheme")).toBe("dark");
  });
});
