// The page's start: the stored colour scheme applied and the application rendered into its root.
import { afterEach, describe, expect, it, vi } from "vitest";
import { startApplication } from "../src/start";
import { FakeShell } from "./support/fake_shell";
import { fakeStorage, fakeSystemPreference } from "./support/color_scheme";

afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("data-color-scheme");
  document.body.innerHTML = "";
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
