// The monitoring page's penalties tab end to end: the real binary on a vault connected to the
// standalone fake marketplace (enforcing its published limits), the tab's sync button running the
// compliance synchronisation against the fake, the labelling and anti-fraud sub-tabs showing the
// fixtures' rows, and a row opening its detail. Time runs at QUILLON_TIME_SCALE.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { launchBrowser, openAppPage, startAppWithWbToken, startFakeWb, stopAll } from "./harness.mjs";

afterEach(stopAll);

const STEP_MS = 15_000;

test("the penalties tab syncs against the fake and shows the fixtures' labelling fine and anti-fraud week", async () => {
  const fake = await startFakeWb({ limits: true, args: ["--token", "T"] });
  const { app } = await startAppWithWbToken(fake, { firstRunDone: true });
  const browser = await launchBrowser();
  const { page, faults } = await openAppPage(browser, app, STEP_MS, { outsideAsPixel: true });
  await page.goto(new URL("monitoring?tab=penalties", app.origin).href, { waitUntil: "load" });

  // The fixtures' charges lie between 2023 and 2025: a period that holds them all.
  await page.getByLabel("Период: с").fill("2023-08-01");
  await page.getByLabel("Период: по").fill("2025-06-30");
  await page.getByRole("button", { name: "🔄 Обновить compliance" }).click();
  await page.getByText("✅ Синхронизация завершена за").waitFor();

  await page.getByRole("tab", { name: /Маркировка/ }).click();
  const fine = page.locator("tbody tr").filter({ hasText: "49434732" });
  await fine.waitFor();
  await page.getByRole("tab", { name: /Антифрод/ }).click();
  const week = page.locator("tbody tr").filter({ hasText: "2023" });
  await week.first().waitFor();
  assert.equal(await week.count(), 1);

  await page.getByRole("tab", { name: /Маркировка/ }).click();
  await fine.click();
  const dialog = page.getByRole("dialog");
  await dialog.waitFor();
  assert.match(await dialog.innerText(), /49434732/);

  const requests = await fake.requests();
  assert.deepEqual(requests.filter((request) => request.status === 429).map((request) => request.target), []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
