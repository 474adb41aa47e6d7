import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openAppPage, openPage, PAGES, startApp, stopAll } from "./harness.mjs";

afterEach(stopAll);

test("the launch address and a route opened directly show the rendered page", async () => {
  const app = await startApp();
  const browser = await launchBrowser();
  const { page, problems } = await openPage(browser);
  // The launch address sets the session cookie and lands on "/"; a route then opens directly.
  for (const address of [app.url, new URL("/dashboard", app.origin).href]) {
    await page.goto(address, { waitUntil: "load" });
    await page.waitForFunction(() => document.getElementById("root").childElementCount > 0);
    assert.equal(await page.title(), "Quillon");
    assert.match(await page.locator("#root").innerText(), /Quillon/);
  }
  // The layout's native calls may fail (commands still to come answer with an error, and the
  // layout keeps such failures silent, on the console only); the page and its assets may not.
  const assetFailures = problems.failedRequests.filter((url) => !/^\/(ipc\/|events)/.test(new URL(url).pathname));
  assert.deepEqual({ pageErrors: problems.pageErrors, assetFailures }, { pageErrors: [], assetFailures: [] });
});

test("a fresh vault walks every page without a console error and asks no balance before a cabinet is connected", async () => {
  const app = await startApp();
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page, problems, faults } = await openAppPage(await launchBrowser(), app, 10_000);
  const balanceAsked = [];
  page.on("request", (request) => request.url().endsWith("/ipc/get_account_balance") && balanceAsked.push(request.url()));
  for (const [path, heading] of PAGES) {
    await page.goto(new URL(path, app.origin).href, { waitUntil: "load" });
    await page.getByRole("heading", { level: 1, name: heading, exact: true }).waitFor();
    // A poll after the heading: the page's own first reads have had their answers.
    await page.waitForResponse((response) => response.url().endsWith("/ipc/get_status"));
  }
  assert.deepEqual({ pageErrors: problems.pageErrors, consoleErrors: faults().consoleErrors, balanceAsked }, { pageErrors: [], consoleErrors: [], balanceAsked: [] });
});
