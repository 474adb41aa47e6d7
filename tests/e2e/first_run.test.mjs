// A new user's first starts, end to end: the first-run wizard, a normal start, then a broken
// database, the recovery page's restore and the start after it.
import assert from "node:assert/strict";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { call, finishFirstRunFromScratch, launchBrowser, makeHome, openPage, startApp, stopAll, stopApp } from "./harness.mjs";

afterEach(stopAll);

// Long enough for a start and a page; short enough that a waiting check gives up soon.
const STEP_MS = 10_000;

async function openApp(browser, home) {
  const app = await startApp({ home });
  const { page, problems } = await openPage(browser);
  page.setDefaultTimeout(STEP_MS);
  await page.goto(app.url, { waitUntil: "load" });
  return { app, page, problems };
}

/** The address stays put for a while after the start-up questions were answered. */
async function staysOn(page, path) {
  await page.waitForTimeout(1500);
  assert.equal(new URL(page.url()).pathname, path);
}

test("first run, a normal start, a broken database restored from its snapshot, and the start after", async () => {
  const home = makeHome();
  const vault = join(home, "Documents", "Quillon");
  try {
    const browser = await launchBrowser();

    let { app, page, problems } = await openApp(browser, home);
    await finishFirstRunFromScratch(page, vault);
    assert.deepEqual(problems.pageErrors, []);
    await stopApp(app);

    ({ app, page } = await openApp(browser, home));
    await page.getByRole("heading", { name: "Синхронизация", exact: true }).waitFor();
    await staysOn(page, "/");
    await page.getByRole("link", { name: "Алерты" }).click();
    await page.getByText("Нет уведомлений").waitFor();
    // A snapshot of the set-up vault, so that the restore below brings back a finished first run.
    assert.equal((await call(app, "vault_create_snapshot", { args: { note: "после настройки" } })).status, 200);
    await stopApp(app);

    writeFileSync(join(vault, "data", "primary.db"), "this is not a database, only garbage".repeat(100));
    ({ app, page } = await openApp(browser, home));
    await page.waitForURL("**/recovery");
    await page.getByText("Сбой защитного цикла миграции").waitFor();
    assert.equal(await page.getByText("Ошибка на шаге:").innerText(), "Ошибка на шаге: safe_migrate_pre");
    const snapshot = page.getByRole("radio").first();
    await snapshot.check();
    page.once("dialog", (dialog) => dialog.accept());
    await page.getByRole("button", { name: "Восстановить выбранный" }).click();
    await page.getByText("✓ Восстановление выполнено").waitFor();
    await stopApp(app);

    ({ app, page } = await openApp(browser, home));
    await page.getByRole("heading", { name: "Синхронизация", exact: true }).waitFor();
    await staysOn(page, "/");
  } finally {
    await stopAll();
    rmSync(home, { recursive: true, force: true });
  }
});
