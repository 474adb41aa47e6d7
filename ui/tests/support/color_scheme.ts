// The page's storage and the system's colour preference, faked for the colour scheme's tests.
import { vi } from "vitest";

type StorageFake = { get?: () => string | null; set?: (value: string) => void };

export function fakeStorage({ get = () => null, set = () => {} }: StorageFake) {
  vi.spyOn(window, "localStorage", "get").mockReturnValue({
    getItem: get,
    setItem: (_key: string, value: string) => set(value),
  } as unknown as Storage);
}

export function fakeSystemPreference(prefersDark: boolean | "throws") {
  window.matchMedia = ((query: string) => {
    if (prefersDark === "throws") throw new Error("no media queries");
    return { matches: prefersDark && query === "(prefers-color-scheme: dark)" } as MediaQueryList;
  }) as typeof window.matchMedia;
}
