import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { launchBrowser, openPage, startApp, stopAll } from "./harness.mjs";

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
