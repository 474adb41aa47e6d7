// The dashboard and the data page in Chromium over a year of a seller with 1,000 products
// (bench/support/seller_year_metrics.sql, about 4.2 million metric rows, its kept sums built at the
// start after it): the real binary serves the built interface, and every step is timed from its
// start (the navigation, or the click or choice) until the first frame the page drew with no read
// under way and none to follow. Printed: opening the dashboard (goal ≤ 1.5 s) and its daily tab;
// each period of the filter bar, one product and the charts' year (goal ≤ 1 s each); the other
// tabs; the data page's first page (goal ≤ 0.5 s), its next and its last one and a sort by product;
// the longest task of each step (goal: none over 200 ms); the page's JavaScript heap after each
// step before and after a collection, and the largest (goal ≤ 150 MB). With DASHBOARD_YEAR_READS
// set, the slowest reads of each step too ("all": every read); with DASHBOARD_YEAR_TASKS, each
// step's tasks over 50 ms, when they began and how long they took.
//
//   node bench/ui/dashboard_year.mjs [build folder, default build]
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_UI_DIST ??= join(build, "ui", "dist");
const { call, launchBrowser, makeHome, openAppPage, startApp, stopAll, stopApp } = await import("../../tests/e2e/harness.mjs");
stopIfOnlyLoading();
const LAUNCH_LINE = /^http:\/\/127\.0\.0\.1:(\d+)\/launch\?key=([0-9a-f]{64})$/m;

const YEAR_SQL = join(dirname(fileURLToPath(import.meta.url)), "..", "support", "seller_year_metrics.sql");
const STEP_MS = 120_000;
const MB = 1024 * 1024;

/** A fresh vault holding the year, its sums left to the start to build. */
async function yearVault() {
  const home = makeHome();
  await stopApp(await startApp({ home }));
  const database = join(home, "Documents", "Quillon", "data", "primary.db");
  const started = performance.now();
  const script = `BEGIN;\n${readFileSync(YEAR_SQL, "utf8")}\nDELETE FROM metric_sums_state;\nCOMMIT;\n`;
  execFileSync("sqlite3", [database], { input: script });
  const rows = execFileSync("sqlite3", [database, "SELECT count(*) FROM normalized_metrics"], { encoding: "utf8" }).trim();
  console.log(`vault: ${rows} metric rows written in ${((performance.now() - started) / 1000).toFixed(1)} s`);
  return { home, database };
}

/**
 * The app started on `home` as the harness starts it, waiting as long as its start takes: the
 * start builds the sums of the year before it serves. Ended by `app.child.kill()`.
 */
async function startBuilding(home) {
  const cwd = join(home, "cwd");
  mkdirSync(cwd, { recursive: true });
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: "", XDG_DATA_HOME: "", DISPLAY: "", WAYLAND_DISPLAY: "" };
  const child = spawn(process.env.QUILLON_BIN, ["--headless"], { cwd, env, stdio: ["ignore", "pipe", "pipe"] });
  const started = performance.now();
  let stdout = "";
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const [, port, key] = await new Promise((done, fail) => {
    child.stdout.on("data", (chunk) => {
      stdout += chunk;
      const match = LAUNCH_LINE.exec(stdout);
      if (match) done(match);
    });
    child.on("exit", (code) => fail(new Error(`the app exited with ${code} before its address; stderr: ${stderr}`)));
  });
  console.log(`start with the sums' build: ${((performance.now() - started) / 1000).toFixed(1)} s`);
  return { child, home, port: Number(port), origin: `http://127.0.0.1:${port}/`, cookie: `quillon_${port}=${key}` };
}

// Put into the page before its scripts: the reads under way (a request not yet answered, or an
// answer still to come on the event stream) and each read's span, the long tasks, and
// `window.__settled(since, needed)`, which resolves with the time the page went quiet after `since`.
const WATCH = () => {
  // The shell's own polls (the status every second, the counters and alerts): no read of a step.
  const SHELL = new Set([
    "get_status",
    "notifications_unread_count",
    "cash_bridge_check_alerts",
    "get_reputation_polling_flag",
    "sync_reputation_now",
    "recovery_get_state",
    "first_time_is_needed",
  ]);
  const watch = { requests: 0, calls: new Set(), replied: new Map(), longTasks: [], reads: [], open: new Map() };
  window.__watch = watch;
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) watch.longTasks.push({ start: entry.startTime, duration: entry.duration });
  }).observe({ type: "longtask", buffered: true });
  const fetchFirst = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const url = String(input?.url ?? input);
    if (!url.includes("/ipc/")) return fetchFirst(input, init);
    const read = { command: decodeURIComponent(url.split("/ipc/")[1]), start: performance.now(), end: 0 };
    watch.reads.push(read);
    if (SHELL.has(read.command)) return fetchFirst(input, init).then((response) => ((read.end = performance.now()), response));
    watch.requests++;
    try {
      const response = await fetchFirst(input, init);
      read.end = performance.now();
      if (response.status === 202) {
        const { call } = await response.clone().json();
        if (watch.replied.has(call)) read.end = watch.replied.get(call);
        if (!watch.replied.delete(call)) {
          watch.calls.add(call);
          watch.open.set(call, read);
        }
      }
      return response;
    } finally {
      watch.requests--;
    }
  };
  const Source = window.EventSource;
  window.EventSource = class extends Source {
    constructor(...args) {
      super(...args);
      this.addEventListener("ipc_reply", (event) => {
        const { call } = JSON.parse(event.data);
        const read = watch.open.get(call);
        if (read) {
          read.end = performance.now();
          watch.open.delete(call);
        }
        if (!watch.calls.delete(call)) watch.replied.set(call, performance.now());
      });
    }
  };
  // Every frame's time, so that a step ends at the frame that drew its last answer.
  watch.frames = [];
  const frame = (now) => {
    watch.frames.push(now);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  // Once no read has been under way for 400 ms (a step's reads that follow one another through the
  // page's effects come well within that) and, with `needed`, a read of that command has begun (a
  // page opened waits for the shell's first status): the first frame after the step's last answer,
  // or after `acted`, the end of the step's action.
  window.__settled = (since, acted, needed) =>
    new Promise((done) => {
      let quietSince = null;
      const look = () => {
        const now = performance.now();
        const waiting = needed && !watch.reads.some((read) => read.command === needed && read.start >= since);
        const busy = watch.requests > 0 || watch.calls.size > 0 || waiting;
        if (busy) quietSince = null;
        else quietSince ??= now;
        if (quietSince === null || now - quietSince < 400) return void setTimeout(look, 20);
        const answered = watch.reads
          .filter((read) => read.start >= since && !SHELL.has(read.command))
          .reduce((last, read) => Math.max(last, read.end), acted);
        done(watch.frames.find((time) => time > answered) ?? now);
      };
      look();
    });
};

const results = [];
let heapPeak = 0;

/** Runs `act` (after the page's clock is read) and prints how long until the page went quiet. */
async function step(page, cdp, label, goal, act, { opens } = {}) {
  const since = opens ? 0 : await page.evaluate(() => performance.now());
  await act();
  // The page's work done inside the action (a click's handler drawing a tab) is over by now.
  const acted = await page.evaluate(() => performance.now());
  const settled = await page.evaluate(([at, after, needed]) => window.__settled(at, after, needed), [since, acted, opens ?? null]);
  // The reads listed below are those begun by the step's end; the later ones are the next step's.
  const until = settled;
  const tasks = await page.evaluate(
    ([at, end]) => window.__watch.longTasks.filter((task) => task.start + task.duration >= at && task.start <= end),
    [since, until],
  );
  const longest = tasks.reduce((most, task) => Math.max(most, task.duration), 0);
  if (process.env.DASHBOARD_YEAR_TASKS) {
    const shown = tasks.map((task) => `+${(task.start - since).toFixed(0)}: ${task.duration.toFixed(0)} ms`);
    console.log(`    tasks: ${shown.length ? shown.join(", ") : "none over 50 ms"}`);
  }
  const { usedSize: heldSize } = await cdp.send("Runtime.getHeapUsage");
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = await cdp.send("Runtime.getHeapUsage");
  heapPeak = Math.max(heapPeak, heldSize);
  const reads = await page.evaluate(
    ([at, end]) =>
      window.__watch.reads
        .filter((read) => read.start >= at && read.start <= end)
        .map((read) => [read.command, read.end - read.start, read.start - at]),
    [since, until],
  );
  if (process.env.DASHBOARD_YEAR_READS) {
    const shown = process.env.DASHBOARD_YEAR_READS === "all" ? reads : [...reads].sort((a, b) => b[1] - a[1]).slice(0, 6);
    for (const [command, ms, after] of shown) {
      console.log(`    ${command} ${ms.toFixed(0)} ms, begun at +${after.toFixed(0)} ms`);
    }
  }
  const ms = settled - since;
  results.push({ label, ms, goal, longest });
  // A page opened shows nothing before the shell's first status answer, which it asks a second in.
  const status = opens ? reads.find(([command]) => command === "get_status") : undefined;
  const shell = status ? `, ${(status[2] + status[1]).toFixed(0)} ms of it until the shell's first status` : "";
  console.log(
    `${label.padEnd(28)} ${ms.toFixed(0).padStart(6)} ms (goal ≤ ${goal} ms${ms <= goal ? "" : ", over"}${shell})  ` +
      `longest task ${longest.toFixed(0).padStart(4)} ms${longest > 200 ? " (over 200)" : ""}  ` +
      `heap ${(heldSize / MB).toFixed(1)} MB, ${(usedSize / MB).toFixed(1)} MB collected`,
  );
}

// DASHBOARD_YEAR_HOME: a HOME this benchmark prepared before (its vault and sums kept), used as it is.
const kept = process.env.DASHBOARD_YEAR_HOME;
const { home, database } = kept
  ? { home: kept, database: join(kept, "Documents", "Quillon", "data", "primary.db") }
  : await yearVault();
let app;
try {
  app = await startBuilding(home);
  const built = "SELECT count(*) FROM metric_sums_state WHERE built_through IS NULL";
  if (execFileSync("sqlite3", [database, built], { encoding: "utf8" }).trim() !== "1") throw new Error("the start left the sums unbuilt");
  await call(app, "first_time_complete");
  const frame = JSON.parse((await call(app, "get_dashboard_frame")).body);
  console.log(`data: ${frame.date_range.min} — ${frame.date_range.max}, ${frame.unique_skus.length} products`);
  const browser = await launchBrowser();
  const { page, problems, faults } = await openAppPage(browser, app, STEP_MS);
  await page.addInitScript(WATCH);
  // Any page first, so that the browser holds the interface's files as a seller's would.
  await page.goto(new URL("settings", app.origin).href, { waitUntil: "load" });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.enable");

  const dashboard = new URL("dashboard", app.origin).href;
  await step(page, cdp, "open the dashboard", 1500, () => page.goto(dashboard), { opens: "get_dashboard_frame" });
  await step(page, cdp, "daily tab", 1000, () => page.getByRole("tab", { name: "Ежедневный", exact: true }).click());
  await page.getByRole("heading", { name: "Тепловая карта", exact: true }).waitFor();
  const preset = page.getByRole("toolbar", { name: "Фильтры" }).locator("label", { hasText: "Сравнение" }).locator("select");
  for (const [value, label] of [["1d", "День"], ["7d", "7 дней"], ["30d", "30 дней"], ["month", "Месяц"]]) {
    await step(page, cdp, `period: ${label}`, 1000, () => preset.selectOption(value));
  }
  // A typed period: its end stays yesterday, the last day of the data, and the seller types its
  // start (the page reads the period as each end changes) and then presses "OK".
  await preset.selectOption("custom");
  const { min, max } = frame.date_range;
  await page.getByLabel("Период до").fill(max);
  const quarterFrom = new Date(Date.parse(`${max}T00:00:00Z`) - 89 * 86_400_000).toISOString().slice(0, 10);
  const ok = page.getByRole("button", { name: "OK", exact: true });
  for (const [label, from] of [["period: 90 days", quarterFrom], ["period: the whole year", min]]) {
    await step(page, cdp, label, 1000, async () => {
      await page.getByLabel("Период от").fill(from);
      await ok.click();
    });
  }
  const sku = page.getByRole("toolbar", { name: "Фильтры" }).locator("label", { hasText: "SKU" }).locator("select");
  await step(page, cdp, "one product", 1000, () => sku.selectOption(String(frame.unique_skus[0].nm_id)));
  await step(page, cdp, "all products again", 1000, () => sku.selectOption(""));
  await step(page, cdp, "charts: the whole year", 1000, () => page.getByLabel("Начало периода графиков").fill(min));
  const tabs = [["advertising tab", "Реклама"], ["patterns tab", "Паттерны"], ["stock tab", "Склад"], ["factor tab", "Факторный анализ"]];
  for (const [label, tab] of tabs) {
    await step(page, cdp, label, 1000, () => page.getByRole("tab", { name: tab, exact: true }).click());
  }

  const data = new URL("data", app.origin).href;
  await step(page, cdp, "data page: first page", 500, () => page.goto(data), { opens: "get_metric_rows_page" });
  const footer = await page.getByText(/^Записей: \d+ \| Страница 1 \/ \d+$/).textContent();
  console.log(`data page shows: ${footer}`);
  await step(page, cdp, "data page: next page", 500, () => page.getByRole("button", { name: "Вперёд »", exact: true }).click());
  const lastPage = footer.match(/\/ (\d+)$/)[1];
  await step(page, cdp, "data page: last page", 500, () => page.getByRole("button", { name: lastPage, exact: true }).click());
  await step(page, cdp, "data page: sort by product", 500, () => page.getByText("Товар", { exact: true }).click());

  const over = results.filter((result) => result.ms > result.goal).map((result) => result.label);
  const long = results.filter((result) => result.longest > 200).map((result) => result.label);
  console.log(`largest heap after a step, before its collection: ${(heapPeak / MB).toFixed(1)} MB (goal ≤ 150 MB)`);
  console.log(`over their time: ${over.length ? over.join(", ") : "none"}; a task over 200 ms: ${long.length ? long.join(", ") : "none"}`);
  const { consoleErrors } = faults();
  console.log(`console errors: ${consoleErrors.length + problems.pageErrors.length}`);
} finally {
  await stopAll();
  app?.child.kill();
}
