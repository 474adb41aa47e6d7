// Opening one dashboard tab over the fake shell, with the charts drawn by the fake library.
import { fireEvent, screen, waitFor } from "@solidjs/testing-library";
import { expect } from "vitest";
import DashboardPage from "../../../src/pages/dashboard/DashboardPage";
import { answerCampaignRows, answerDashboard, answerStockRows } from "../../support/fake_dashboard";
import { FakeShell, settle } from "../../support/fake_shell";
import { renderPageAt } from "../../support/render_app";

/** A local calendar date `offset` days from today. */
export function localDay(offset: number): string {
  const now = new Date();
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
  return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, "0")}-${String(day.getDate()).padStart(2, "0")}`;
}

/** The answers a dashboard with two products and no other data gives. */
export function emptyDashboard(shell: FakeShell): void {
  shell.answer("get_metrics_help", []);
  answerDashboard(shell, {
    rows: [],
    skus: [
      { nm_id: 111, name: "Кроссовки" },
      { nm_id: 222, name: "Кеды" },
    ],
  });
  answerCampaignRows(shell, []);
  answerStockRows(shell, []);
  shell.answer("get_realtime_today", null);
}

/** The dashboard opened on its live tab, then switched to the tab of `label` once that tab's reads are answered. */
export async function openTab(shell: FakeShell, label: string): Promise<void> {
  renderPageAt("/dashboard", DashboardPage);
  await waitFor(() => expect(shell.count("get_dashboard_frame")).toBe(1));
  await settle();
  fireEvent.click(screen.getByRole("tab", { name: label }));
  await waitFor(() => expect(screen.queryByText("Загрузка данных...")).toBeNull());
  await settle();
}

/** Leaves the tab of `label` for the tab of `via` and comes back. */
async function tripVia(label: string, via: string): Promise<void> {
  fireEvent.click(screen.getByRole("tab", { name: via }));
  await waitFor(() => expect(screen.queryByText("Загрузка данных...")).toBeNull());
  await settle();
  fireEvent.click(screen.getByRole("tab", { name: label }));
  await settle();
}

/**
 * Leaves the tab of `label` for the tab of `via` and comes back, twice; answers the commands called
 * on the second trip, when `via` has read what it draws the first time it is shown.
 */
export async function awayAndBack(shell: FakeShell, label: string, via: string): Promise<string[]> {
  await tripVia(label, via);
  const before = shell.names().length;
  await tripVia(label, via);
  return shell.names().slice(before);
}
