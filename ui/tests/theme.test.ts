import { afterEach, describe, expect, it, vi } from "vitest";
import { initialColorScheme, toggleColorScheme } from "../src/shell/theme";
import { startApplication } from "../src/start";
import { FakeShell } from "./support/fake_shell";

type StorageFake = { get?: () => string | null; set?: (value: string) => void };

function fakeStorage({ get = () => null, set = () => {} }: StorageFake) {
  vi.spyOn(window, "localStorage", "get").mockReturnValue({
    getItem: get,
    setItem: (_key: string, value: string) => set(value),
  } as unknown as Storage);
}

function fakeSystemPreference(prefersDark: boolean | "throws") {
  window.matchMedia = ((query: string) => {
    if (prefersDark === "throws") throw new Error("no media queries");
    return { matches: prefersDark && query === "(prefers-color-scheme: dark)" } as MediaQueryList;
  }) as typeof window.matchMedia;
}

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

describe("page start", () => {
  it("stops without a root element", () => {
    fakeSystemPreference(false);
    expect(() => startApplication()).toThrow("Root element not found");
  });

  it("applies the scheme and renders into the root element", () => {
    fakeStorage({ get: () => "dark" });
    document.body.innerHTML = '<div id="root"></div>';
    // The layout talks to the native side as soon as it mounts.
    new FakeShell();
    startApplication();
    expect(document.documentElement.getAttribute("data-color-scheme")).toBe("dark");
    expect(document.getElementById("root")!.textContent).toContain("Quillon");
  });
});
