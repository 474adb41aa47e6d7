// The guard opens on the first status answer of the store, which lives for the whole file: the
// cases run in order, and only the last one lets a status answer through.
import { cleanup, screen } from "@solidjs/testing-library";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, FRESH_STATUS } from "../support/fake_shell";
import { renderAppAt } from "../support/render_app";

let shell: FakeShell;

beforeEach(() => {
  vi.useFakeTimers();
  shell = new FakeShell();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("RouteGuard", () => {
  it.each([
    ["/", "Синхронизация"],
    ["/settings", "Настройки"],
  ])("does not hold %s back", async (address, heading) => {
    shell.hold("get_status");
    renderAppAt(address);
    await vi.advanceTimersByTimeAsync(2000);
    expect(screen.getByRole("heading", { name: heading })).toBeTruthy();
    expect(screen.queryByText("Загрузка...")).toBeNull();
  });

  it("holds a data page back until the first status answer, and never again", async () => {
    const status = shell.hold("get_status");
    renderAppAt("/alerts");
    await vi.advanceTimersByTimeAsync(1500);
    expect(screen.getByText("Загрузка...")).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "Алерты" })).toBeNull();
    status.release(FRESH_STATUS);
    await vi.advanceTimersByTimeAsync(0);
    expect(screen.getByRole("heading", { name: "Алерты" })).toBeTruthy();
    expect(screen.queryByText("Загрузка...")).toBeNull();
    shell.fail("get_status", "boom");
    await vi.advanceTimersByTimeAsync(3000);
    expect(screen.getByRole("heading", { name: "Алерты" })).toBeTruthy();
    expect(screen.queryByText("Загрузка...")).toBeNull();
  });
});
