// Every page loaded by its address and by a reload, in Chromium as a seller's browser runs it (its
// back-forward cache on, which keeps the pages left behind, and their connections, alive), and a
// burst of asynchronous calls on one page.
// - Loads: the real binary on a vault past its first run; each page 30 times by its address and
//   30 times by a reload, then back through the pages kept; each load timed from the navigation
//   until its heading is drawn and every read it began is answered (goal ≤ 1 s each). The
//   baseline is the same loads with the cache off (as the tests' browser runs), in the same run;
//   printed: the slowest, the loads over 1 s, the ratio of the slowest to the baseline's.
// - Burst: the test shell (the same shell, with test commands) and its page with the interface's
//   client; 300 asynchronous calls at once, each answered with 200 KB (60 MB on one stream);
//   printed: the replies the page got (goal: 300), and the seconds until the last, beside a burst
//   of 300 small replies (the baseline) and their ratio.
//
//   node bench/ui/page_loads.mjs [build folder, default build] [rounds, default 30]
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { stopIfOnlyLoading } from "../support/load_only.mjs";

const build = resolve(process.argv[2] ?? "build");
const rounds = Number(process.argv[3] ?? 30);
process.env.QUILLON_BIN ??= join(build, "app", "quillon");
process.env.QUILLON_TEST_SHELL ??= join(build, "tests", "e2e", "quillon_test_shell");
process.env.QUILLON_UI_DIST ??= join(build, "ui", "dist");
const { PAGES, call, clientBundle, startApp, stopAll } = await import("../../tests/e2e/harness.mjs");
const { CHROMIUM } = await import("../../ui/tests/browser/chromium.mjs");
const { chromium } = createRequire(new URL("../../ui/package.json", import.meta.url))("playwright-core");
stopIfOnlyLoading();

const GOAL_MS = 1000;
const STEP_MS = 20_000;
// The shell's own poll, which never ends while the page is open.
const POLLS = new Set(["get_status"]);

/** Chromium as the tests launch it, with its back-forward cache on or off. */
async function browserWith({ backForwardCache }) {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  // playwright-core turns the cache off by default; a seller's browser has it on.
  const ignoreDefaultArgs = backForwardCache ? ["--disable-back-forward-cache"] : [];
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args, ignoreDefaultArgs });
}

/** A page of `app` holding its session cookie, counting the reads under way. */
async function appPage(browser, app) {
  const context = await browser.newContext();
  const [name, value] = app.cookie.split("=");
  await context.addCookies([{ name, value, url: app.origin }]);
  const page = await context.newPage();
  page.setDefaultTimeout(STEP_MS);
  await page.addInitScript(() =>
    window.addEventListener("pageshow", (event) => (window.__restoredFromCache = event.persisted)),
  );
  const open = new Set();
  const isRead = (request) => request.url().includes("/ipc/") && !POLLS.has(request.url().split("/ipc/")[1]);
  page.on("request", (request) => isRead(request) && open.add(request));
  for (const done of ["requestfinished", "requestfailed"]) page.on(done, (request) => open.delete(request));
  return { page, open };
}

/** Milliseconds from `navigate` until the heading is drawn and no read begun since is under way. */
async function load(page, open, navigate, heading) {
  const started = performance.now();
  try {
    await navigate();
    await page.getByRole("heading", { name: heading, exact: true }).first().waitFor();
    while (open.size > 0) await new Promise((done) => setTimeout(done, 5));
    return performance.now() - started;
  } catch {
    return Infinity;
  }
}

async function loadEveryPage(app, backForwardCache) {
  const browser = await browserWith({ backForwardCache });
  const { page, open } = await appPage(browser, app);
  await page.goto(new URL("settings", app.origin).href, { waitUntil: "load" });
  const times = [];
  for (let round = 0; round < rounds; ++round) {
    for (const [path, heading] of PAGES) {
      times.push({ what: `${path} by its address`, ms: await load(page, open, () => page.goto(new URL(path, app.origin).href), heading) });
      open.clear();
      times.push({ what: `${path} reloaded`, ms: await load(page, open, () => page.reload(), heading) });
      open.clear();
    }
  }
  // Back through the pages the browser kept: each one's stream opens again.
  let restored = 0;
  for (const [path, heading] of [...PAGES].reverse().slice(1)) {
    times.push({ what: `${path} by the back button`, ms: await load(page, open, () => page.goBack({ waitUntil: "commit" }), heading) });
    open.clear();
    restored += (await page.evaluate(() => window.__restoredFromCache)) ? 1 : 0;
  }
  await browser.close();
  return { times, restored };
}

function summary({ times, restored }) {
  const slowest = Math.max(...times.map(({ ms }) => ms));
  const over = times.filter(({ ms }) => ms > GOAL_MS);
  const named = over.map(({ what, ms }) => `${what} ${ms.toFixed(0)} ms`).join(", ");
  const text =
    `slowest ${slowest.toFixed(0)} ms, ${over.length} of ${times.length} over ${GOAL_MS} ms${named ? ` (${named})` : ""}` +
    `, ${restored} back from the cache`;
  return { slowest, text };
}

/** Seconds from the calls until the page got the replies of `count` calls answered with `bytes` each, and how many came whole. */
async function burst(page, count, bytes) {
  return page.evaluate(
    async ([calls, size]) => {
      const started = performance.now();
      const gate = `burst-${size}`;
      const pending = Array.from({ length: calls }, () => window.quillon.invoke("test_slow", { gate, bytes: size }));
      // Posted after the calls, so that most are waiting when their answers come all at once.
      await window.quillon.invoke("test_release", { gate });
      const outcomes = await Promise.allSettled(pending);
      const whole = outcomes.filter((outcome) => outcome.status === "fulfilled" && outcome.value.length === size).length;
      return { whole, seconds: (performance.now() - started) / 1000 };
    },
    [count, bytes],
  );
}

try {
  const app = await startApp();
  await call(app, "first_time_complete");
  const baseline = summary(await loadEveryPage(app, false));
  const kept = summary(await loadEveryPage(app, true));
  console.log(`loads, the cache off (baseline): ${baseline.text}`);
  console.log(`loads, the cache on:             ${kept.text}`);
  console.log(`slowest over the baseline's: ${(kept.slowest / baseline.slowest).toFixed(2)}`);

  const shell = await startApp({ which: "testShell" });
  const browser = await browserWith({ backForwardCache: true });
  const { page } = await appPage(browser, shell);
  await page.goto(shell.origin, { waitUntil: "load" });
  await page.addScriptTag({ content: await clientBundle() });
  const small = await burst(page, 300, 10);
  const large = await burst(page, 300, 200 * 1024);
  console.log(`burst of 300 small replies (baseline): ${small.whole} whole in ${small.seconds.toFixed(2)} s`);
  console.log(`burst of 300 replies of 200 KB:        ${large.whole} whole in ${large.seconds.toFixed(2)} s`);
  console.log(`time over the baseline's: ${(large.seconds / small.seconds).toFixed(2)}`);
  await browser.close();
} finally {
  await stopAll();
}
