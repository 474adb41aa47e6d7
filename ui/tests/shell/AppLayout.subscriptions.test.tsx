// The order of the layout's event subscriptions, and a failing one, seen through the events
// module it subscribes with.
import { cleanup, waitFor } from "@solidjs/testing-library";
import { afterEach, expect, it, vi } from "vitest";
import { FakeShell } from "../support/fake_shell";
import { renderAppAt } from "../support/render_app";

const made: string[] = [];

vi.mock("../../src/api/events", async (original) => {
  const events = await original<typeof import("../../src/api/events")>();
  const recorded =
    <T extends (...args: never[]) => Promise<() => void>>(name: string, subscribe: T, fails = false) =>
    (...args: Parameters<T>) => {
      made.push(name);
      return fails ? Promise.reject("listen refused") : subscribe(...args);
    };
  return {
    ...events,
    onComplianceCriticalAlertsCreated: recorded("compliance", events.onComplianceCriticalAlertsCreated),
    onReputationCriticalAlertsCreated: recorded("reputation", events.onReputationCriticalAlertsCreated, true),
    onLocalizationCriticalAlertsCreated: recorded("localization", events.onLocalizationCriticalAlertsCreated),
    onCashGapCriticalAlertsCreated: recorded("cash_gap", events.onCashGapCriticalAlertsCreated),
  };
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

it("subscribes in order, goes on past a failing subscription, then runs the start-up check", async () => {
  const shell = new FakeShell();
  const logged = vi.spyOn(console, "error").mockImplementation(() => {});
  shell.transport.answer("cash_bridge_check_alerts", () => {
    made.push("check");
    return { status: 200, body: "null" };
  });
  renderAppAt("/settings");
  await waitFor(() => expect(made).toContain("check"));
  expect(made).toEqual(["compliance", "reputation", "localization", "cash_gap", "check"]);
  expect(logged).toHaveBeenCalledWith("Failed to subscribe to reputation_critical_alerts_created:", "listen refused");
  expect(shell.listeners("compliance_critical_alerts_created")).toBe(1);
  expect(shell.listeners("cash_gap_critical_alerts_created")).toBe(1);
});
