// The dashboard and the data page in Chromium over a year of a seller with 1,000 products, its whole
// vault (bench/support/seller_home.mjs: the one SELLER_VAULT_HOME names, else made now; about 8.5
// million metric rows beside every other table a page reads, its kept sums built): the real binary
// serves the built interface, and every step is timed from its start (the navigation, or the click
// or choice) until the first frame the page drew with no read under way and none to follow
// (bench/support/browser_steps.mjs). Printed: opening the dashboard (goal ≤ 1.5 s) and its daily
// tab; each period of the filter bar, one product and the charts' year (goal ≤ 1 s each); the other
// tabs; the data page's first page (goal ≤ 0.5 s), its next and its last one and a sort by product;
// the longest task of each step (goal: none over 200 ms); the page's JavaScript heap after each
// step before and after a collection, and the largest (goal ≤ 150 MB). With DASHBOARD_YEAR_READS
// set, the slowest reads of each step too ("all": every read); with DASHBOARD_YEAR_TASKS, each
// step's tasks over 50 ms, when they began and how long they took.
//
//   node bench/ui/dashboard_year.mjs [build folder, default build]
import { execFileSync } from "node:child_process";
import { join, resolve } from "node:path";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_UI_DIST ??= join(build, "ui", "dist");
const { call, launchBrowser, makeHome, openAppPage, stopAll } = await import("../../tests/e2e/harness.mjs");
const { watchSteps } = await import("../support/browser_steps.mjs");
const { sellerDatabase, sellerHome, startOnHome } = await import("../support/seller_home.mjs");
stopIfOnlyLoading();

const STEP_MS = 120_000;

const results = [];

let steps;

/** Runs `act` and prints how long until the page went quiet. */
async function step(label, goal, act, { opens } = {}) {
  const measured = await steps.step(act, { opens, deadlineMs: STEP_MS });
  if (measured.timedOut) throw new Error(`${label}: did not settle within ${STEP_MS / 1000} s`);
  const { ms, longest } = measured;
  if (process.env.DASHBOARD_YEAR_TASKS) {
    const shown = measured.tasks.map((task) => `+${task.after.toFixed(0)}: ${task.ms.toFixed(0)} ms`);
    console.log(`    tasks: ${shown.length ? shown.join(", ") : "none over 50 ms"}`);
  }
  if (process.env.DASHBOARD_YEAR_READS) {
    const shown = process.env.DASHBOARD_YEAR_READS === "all" ? measured.reads : [...measured.reads].sort((a, b) => b.ms - a.ms).slice(0, 6);
    for (const read of shown) console.log(`    ${read.command} ${read.ms.toFixed(0)} ms, begun at +${read.after.toFixed(0)} ms`);
  }
  results.push({ label, ms, goal, longest });
  // A page opened shows nothing before the shell's first status answer, which it asks a second in.
  const status = opens ? measured.reads.find((read) => read.command === "get_status") : undefined;
  const shell = status ? `, ${(status.after + status.ms).toFixed(0)} ms of it until the shell's first status` : "";
  console.log(
    `${label.padEnd(28)} ${ms.toFixed(0).padStart(6)} ms (goal ≤ ${goal} ms${ms <= goal ? "" : ", over"}${shell})  ` +
      `longest task ${longest.toFixed(0).padStart(4)} ms${longest > 200 ? " (over 200)" : ""}  ` +
      `heap ${measured.heldMB.toFixed(1)} MB, ${measured.collectedMB.toFixed(1)} MB collected`,
  );
}

// The data page's first page, its next and its last one and a sort by product; a step that does not
// settle ends the page's steps.
async function dataPage(page, app) {
  try {
    await step("data page: first page", 500, () => page.goto(new URL("data", app.origin).href), { opens: "get_metric_rows_page" });
    const footer = await page.getByText(/^Записей: \d+ \| Страница 1 \/ \d+$/).textContent();
    console.log(`data page shows: ${footer}`);
    await step("data page: next page", 500, () => page.getByRole("button", { name: "Вперёд »", exact: true }).click());
    const lastPage = footer.match(/\/ (\d+)$/)[1];
    await step("data page: last page", 500, () => page.getByRole("button", { name: lastPage, exact: true }).click());
    await step("data page: sort by product", 500, () => page.getByText("Товар", { exact: true }).click());
  } catch (error) {
    results.push({ label: "data page", ms: Infinity, goal: 500, longest: 0 });
    console.log(String(error.message));
  }
}

const home = sellerHome(build, makeHome);
let app;
try {
  app = await startOnHome(home);
  const built = "SELECT count(*) FROM metric_sums_state WHERE built_through IS NULL";
  if (execFileSync("sqlite3", [sellerDatabase(home), built], { encoding: "utf8" }).trim() !== "1") throw new Error("the start left the sums unbuilt");
  await call(app, "first_time_complete");
  const frame = JSON.parse((await call(app, "get_dashboard_frame")).body);
  console.log(`data: ${frame.date_range.min} — ${frame.date_range.max}, ${frame.unique_skus.length} products`);
  const browser = await launchBrowser();
  const { page, problems, faults } = await openAppPage(browser, app, STEP_MS);
  steps = await watchSteps(page, app, call);
  // Any page first, so that the browser holds the interface's files as a seller's would.
  await page.goto(new URL("settings", app.origin).href, { waitUntil: "load" });

  const dashboard = new URL("dashboard", app.origin).href;
  await step("open the dashboard", 1500, () => page.goto(dashboard), { opens: "get_dashboard_frame" });
  await step("daily tab", 1000, () => page.getByRole("tab", { name: "Ежедневный", exact: true }).click());
  await page.getByRole("heading", { name: "Тепловая карта", exact: true }).waitFor();
  const preset = page.getByRole("toolbar", { name: "Фильтры" }).locator("label", { hasText: "Сравнение" }).locator("select");
  for (const [value, label] of [["1d", "День"], ["7d", "7 дней"], ["30d", "30 дней"], ["month", "Месяц"]]) {
    await step(`period: ${label}`, 1000, () => preset.selectOption(value));
  }
  // A typed period: its end stays yesterday, the last day of the data, and the seller types its
  // start (the page reads the period as each end changes) and then presses "OK".
  await preset.selectOption("custom");
  const { min, max } = frame.date_range;
  await page.getByLabel("Период до").fill(max);
  const quarterFrom = new Date(Date.parse(`${max}T00:00:00Z`) - 89 * 86_400_000).toISOString().slice(0, 10);
  const ok = page.getByRole("button", { name: "OK", exact: true });
  for (const [label, from] of [["period: 90 days", quarterFrom], ["period: the whole year", min]]) {
    await step(label, 1000, async () => {
      await page.getByLabel("Период от").fill(from);
      await ok.click();
    });
  }
  const sku = page.getByRole("toolbar", { name: "Фильтры" }).locator("label", { hasText: "SKU" }).locator("select");
  await step("one product", 1000, () => sku.selectOption(String(frame.unique_skus[0].nm_id)));
  await step("all products again", 1000, () => sku.selectOption(""));
  await step("charts: the whole year", 1000, () => page.getByLabel("Начало периода графиков").fill(min));
  const tabs = [["advertising tab", "Реклама"], ["patterns tab", "Паттерны"], ["stock tab", "Склад"], ["factor tab", "Факторный анализ"]];
  for (const [label, tab] of tabs) {
    await step(label, 1000, () => page.getByRole("tab", { name: tab, exact: true }).click());
  }

  await dataPage(page, app);

  const over = results.filter((result) => result.ms > result.goal).map((result) => result.label);
  const long = results.filter((result) => result.longest > 200).map((result) => result.label);
  console.log(`largest heap after a step, before its collection: ${steps.heapPeakMB().toFixed(1)} MB (goal ≤ 150 MB)`);
  console.log(`over their time: ${over.length ? over.join(", ") : "none"}; a task over 200 ms: ${long.length ? long.join(", ") : "none"}`);
  const { consoleErrors } = faults();
  console.log(`console errors: ${consoleErrors.length + problems.pageErrors.length}`);
} finally {
  await stopAll();
  app?.child.kill();
}
