// @vitest-environment node
// The interface's client in a real browser against the mock shell.
import type { Browser, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { MockIpc } from "../mock-ipc/server";
import { launchBrowser } from "../browser/chromium.mjs";

let browser: Browser;
let mock: MockIpc;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
}, 60_000);
afterAll(async () => browser?.close());

beforeEach(async () => {
  mock = await MockIpc.start();
  page = await browser.newPage();
  await page.goto(mock.url);
});
afterEach(async () => {
  await page.close();
  await mock.close();
});

// The page's own calls, through `window.quillon` (the client bundle).
declare global {
  interface Window {
    quillon: typeof import("../../src/api/index");
    seen: unknown[];
  }
}

describe("the client in Chromium", () => {
  it("resolves a wrapper with its fixture, also an asynchronous one through its reply", async () => {
    mock.fixture("get_sync_gaps", { value: { cold_start: true } });
    mock.fixture("refresh_skus", { value: 17 });
    mock.fixture("sync_supplies", { error: "Ошибка WB API: 401" });
    const results = await page.evaluate(async () => {
      const { commands } = window.quillon;
      const failed = await commands.sync_supplies().catch((error: unknown) => `rejected: ${String(error)}`);
      return [await commands.get_status(), await commands.get_sync_gaps(), await commands.refresh_skus(), failed];
    });
    expect(results[0]).toMatchObject({ message: "Ожидание подключения: wildberries", is_syncing: false });
    expect(results.slice(1)).toEqual([{ cold_start: true }, 17, "rejected: Ошибка WB API: 401"]);
  }, 30_000);

  it("hands a pushed event to its listener", async () => {
    await page.evaluate(async () => {
      window.seen = [];
      await window.quillon.onAppLog((line) => window.seen.push(line));
      await window.quillon.onCashGapCriticalAlertsCreated((payload) => window.seen.push(payload));
      // A first call makes sure the stream is open before the test pushes.
      await window.quillon.commands.get_status();
    });
    await expect.poll(() => mock.openStreams()).toBe(1);
    mock.push("app_log", "ℹ️  x");
    mock.push("cash_gap_critical_alerts_created", { count: 2, source: "check" });
    await expect.poll(() => page.evaluate(() => window.seen)).toEqual(["ℹ️  x", { count: 2, source: "check" }]);
  }, 30_000);

  it("loses no reply: one sent before the stream opened, one sent while it was down", async () => {
    mock.fixture("get_realtime_today", { value: { orders_today: 3 } });
    mock.fixture("get_account_balance", { value: { current: 5 } });
    const resolved = () => page.evaluate(() => window.seen);
    await page.evaluate(() => (window.seen = []));

    // The page's first call opens its stream, which the shell is slow to answer.
    mock.pauseStreams();
    await page.evaluate(() => void window.quillon.commands.get_realtime_today().then((value) => window.seen.push(value)));
    await expect.poll(() => mock.calls.length).toBe(1);
    mock.resumeStreams();
    await expect.poll(resolved).toEqual([{ orders_today: 3 }]);

    // The reply comes while the stream is down; the page's EventSource reconnects by itself.
    mock.hold("get_account_balance");
    await page.evaluate(() => void window.quillon.commands.get_account_balance().then((value) => window.seen.push(value)));
    await expect.poll(() => mock.calls.length).toBe(2);
    mock.pauseStreams();
    mock.finish("get_account_balance");
    mock.resumeStreams();
    await expect.poll(resolved).toEqual([{ orders_today: 3 }, { current: 5 }]);

    // Nothing was resolved twice.
    await page.evaluate(() => window.quillon.commands.get_status());
    expect(await resolved()).toEqual([{ orders_today: 3 }, { current: 5 }]);
  }, 30_000);
});
