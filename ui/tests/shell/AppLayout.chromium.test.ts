// @vitest-environment node
// The built interface in a real browser against the mock shell: the start-up redirect, bare
// mode and the layout's calls as the shell sees them.
import { rmSync } from "node:fs";
import type { Browser, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MockIpc } from "../mock-ipc/server";
import { BUILD_TIMEOUT_MS, buildInterface } from "../browser/built_interface";
import { launchBrowser } from "../browser/chromium.mjs";

let app: string;
let browser: Browser;
let mock: MockIpc;
let page: Page;

beforeAll(async () => {
  [app, browser] = await Promise.all([buildInterface(), launchBrowser()]);
}, BUILD_TIMEOUT_MS);
afterAll(async () => {
  await browser?.close();
  if (app) rmSync(app, { recursive: true, force: true });
});

beforeEach(async () => {
  mock = await MockIpc.start({ app });
  page = await browser.newPage();
  // The number of history entries when the page's own script starts.
  await page.addInitScript(() => ((window as unknown as { entries: number }).entries = history.length));
});
afterEach(async () => {
  await page.close();
  await mock.close();
});

const called = (command: string) => mock.calls.filter((call) => call.command === command).length;
const startEntries = () => page.evaluate(() => (window as unknown as { entries: number }).entries);

describe("the interface in Chromium", () => {
  it("sends a recovery start to /recovery by replacement, without asking about the first run", async () => {
    mock.fixture("recovery_get_state", {
      value: { failed_step: "db_open", reason: { kind: "db_open_failed", message: "m" } },
    });
    mock.fixture("first_time_is_needed", { value: true });
    mock.fixture("vault_list_snapshots", { value: [] });
    await page.goto(mock.url);
    await page.waitForURL("**/recovery");
    expect(await page.evaluate(() => history.length)).toBe(await startEntries());
    await page.getByText("Не удалось открыть файл БД").waitFor();
    expect(called("first_time_is_needed")).toBe(0);
  }, 30_000);

  it("sends a first start on /dashboard to /first-time by replacement, drawn bare while the layout works", async () => {
    mock.fixture("first_time_is_needed", { value: true });
    await page.goto(new URL("/dashboard", mock.url).href);
    await page.waitForURL("**/first-time");
    expect(await page.evaluate(() => history.length)).toBe(await startEntries());
    await page.getByText("Добро пожаловать в Quillon").waitFor();
    expect(await page.locator("nav").count()).toBe(0);
    expect(await page.getByTitle("Обновить баланс").count()).toBe(0);
    const polls = called("get_status");
    // About one a second; a busy machine may stretch a tick.
    await page.waitForTimeout(3000);
    expect(called("get_status") - polls).toBeGreaterThanOrEqual(2);
    expect(called("get_status") - polls).toBeLessThanOrEqual(4);
    for (const command of ["get_chart_events", "notifications_unread_count", "cash_bridge_check_alerts"]) {
      expect([command, called(command)]).toEqual([command, 1]);
    }
    // A first start has no cabinet whose balance it could ask for.
    expect(called("get_account_balance")).toBe(0);
  }, 30_000);

  it("stays where the address points when both questions fail", async () => {
    mock.fixture("recovery_get_state", { error: "x" });
    mock.fixture("first_time_is_needed", { error: "y" });
    await page.goto(new URL("/settings", mock.url).href);
    await page.getByRole("heading", { name: "Настройки" }).waitFor();
    await expect.poll(() => called("recovery_get_state")).toBe(1);
    await page.waitForTimeout(500);
    expect(new URL(page.url()).pathname).toBe("/settings");
    expect(await page.locator("nav a").count()).toBe(8);
  }, 30_000);
});
