// End-to-end harness: starts the real `quillon` (or the test shell, the same start with test
// commands), reads its launch address, and drives Debian's Chromium through playwright-core.
// Everything started here is stopped by `stopAll`.
import { spawn } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser as launchChromium } from "../../ui/tests/browser/chromium.mjs";
import { clientBundle } from "../../ui/tests/browser/client_bundle.mjs";

export { clientBundle };

const BINARIES = { app: process.env.QUILLON_BIN, testShell: process.env.QUILLON_TEST_SHELL, fakeWb: process.env.QUILLON_FAKE_WB };
/** The fake marketplace's fixtures in the source tree. */
export const WB_FIXTURES = join(dirname(fileURLToPath(import.meta.url)), "..", "fakes", "fixtures", "wb");
export const UI_DIST = process.env.QUILLON_UI_DIST;

/** Every route with the heading its page shows. */
export const PAGES = [
  ["/", "Синхронизация"],
  ["/dashboard", "Дашборды"],
  ["/monitoring", "Мониторинг"],
  ["/logistics", "Логистика"],
  ["/data", "Данные"],
  ["/actions", "Действия"],
  ["/finances", "Финансы (ДДС)"],
  ["/alerts", "Алерты"],
  ["/settings", "Настройки"],
];
const LAUNCH_LINE = /^http:\/\/127\.0\.0\.1:(\d+)\/launch\?key=([0-9a-f]{64})$/m;

const running = new Set();

/** What `get_status` answers on a fresh HOME, to the letter. */
export const FRESH_STATUS =
  '{"google_connected":false,"wildberries_connected":false,"last_sync":null,"message":"Ожидание подключения: wildberries","is_syncing":false,"wb_seller_name":null,"wb_token_last_validated":null}';

/** The records of a JSON Lines file. */
export const jsonLines = (file) =>
  readFileSync(file, "utf8")
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line));

// Every HOME made here lies in one folder of this test file's run, removed when the run ends, so
// that a HOME a test keeps or a failed test leaves is gone too.
const HOMES = mkdtempSync(join(tmpdir(), "quillon-e2e-"));
process.on("exit", () => rmSync(HOMES, { recursive: true, force: true }));

export function makeHome() {
  return mkdtempSync(join(HOMES, "home-"));
}

/** A port the system has just handed out and taken back, for a start that is given `--port`. */
export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

function binaryFor(which) {
  const binary = BINARIES[which];
  if (!binary || !existsSync(binary)) throw new Error(`no built binary for ${which}: ${binary}`);
  return binary;
}

function spawnBinary({ args, env, which, home, headless, cwd }) {
  const workingFolder = cwd ?? join(home, "cwd");
  mkdirSync(workingFolder, { recursive: true });
  return spawn(binaryFor(which), [...(headless ? ["--headless"] : []), ...args], {
    cwd: workingFolder,
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: "", XDG_DATA_HOME: "", DISPLAY: "", WAYLAND_DISPLAY: "", ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
}

/**
 * Starts a binary with a HOME of its own (or `home`, which is then kept) in an empty working
 * folder below it (or `cwd`); resolves once it printed its launch address. `headless: false`
 * starts it as a user would, without a display.
 */
export async function startApp({ args = [], env = {}, which = "app", home, headless = true, cwd } = {}) {
  const ownHome = home === undefined;
  const appHome = home ?? makeHome();
  const child = spawnBinary({ args, env, which, home: appHome, headless, cwd });
  const app = { child, home: appHome, ownHome, stdout: "", stderr: "" };
  app.exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  running.add(app);
  child.stderr.on("data", (chunk) => (app.stderr += chunk));
  const [, port, key] = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no launch address within 30 s; stderr: ${app.stderr}`)), 30_000);
    child.stdout.on("data", (chunk) => {
      app.stdout += chunk;
      const match = LAUNCH_LINE.exec(app.stdout);
      if (match) {
        clearTimeout(timer);
        resolve(match);
      }
    });
    app.exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`the binary exited with ${code} before its address; stderr: ${app.stderr}`));
    });
  });
  app.port = Number(port);
  app.url = `http://127.0.0.1:${port}/launch?key=${key}`;
  app.origin = `http://127.0.0.1:${port}/`;
  app.cookie = `quillon_${port}=${key}`;
  return app;
}

/** Runs a start that is expected to end by itself; resolves with its exit code and standard error. */
export async function runToExit({ args = [], env = {}, which = "app", home, headless = true, cwd } = {}) {
  const child = spawnBinary({ args, env, which, home, headless, cwd });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  child.stdout.resume();
  const timer = setTimeout(() => child.kill("SIGKILL"), 30_000);
  const [code] = await new Promise((resolve) => child.on("exit", (...outcome) => resolve(outcome)));
  clearTimeout(timer);
  return { code, stderr };
}

/** The local calendar day `days` before today, as "YYYY-MM-DD". */
export function localDay(days) {
  const day = new Date();
  day.setDate(day.getDate() - days);
  const pad = (n) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

/** Yesterday's day in local time, as "YYYY-MM-DD". */
export const localYesterday = () => localDay(1);

/** Sends a signal and resolves with the exit code. */
export async function stopApp(app, signal = "SIGTERM") {
  if (app.child.exitCode === null && app.child.signalCode === null) app.child.kill(signal);
  const outcome = await app.exited;
  running.delete(app);
  if (app.ownHome) rmSync(app.home, { recursive: true, force: true });
  return outcome;
}

/** One HTTP request to the app, with its session cookie unless `headers` say otherwise. */
export function request(app, path, { method = "GET", headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const outgoing = httpRequest(
      new URL(path, app.origin),
      { method, headers: { Cookie: app.cookie, ...headers }, agent: false },
      (response) => {
        const chunks = [];
        response.on("data", (chunk) => chunks.push(chunk));
        response.on("end", () =>
          resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }),
        );
      },
    );
    outgoing.on("error", reject);
    outgoing.end(body);
  });
}

/** A call as the page makes it; resolves with the status and the body as text. */
export async function call(app, command, args = {}, headers = {}) {
  const answer = await request(app, `/ipc/${encodeURIComponent(command)}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", ...headers },
    body: JSON.stringify(args),
  });
  return { status: answer.status, body: answer.body.toString("utf8"), headers: answer.headers };
}

/**
 * A command called as a page calls it, with `events` (openEvents) as its page: the answer as
 * `{ ok, value }` or `{ ok: false, error }`, whether it came in the response (a quick asynchronous
 * command answers there) or later as the call's `ipc_reply`.
 */
export async function callAsPage(app, events, command, args = {}) {
  const answer = await call(app, command, args, { "X-Quillon-Page": events.page });
  if (answer.status === 202) return events.reply(JSON.parse(answer.body).call);
  return answer.status === 200 ? { ok: true, value: JSON.parse(answer.body) } : { ok: false, error: answer.body };
}

/**
 * Starts the standalone fake marketplace on a free port; `limits: true` enforces the published
 * per-endpoint limits (fixtures/wb/limits.json) on the time scale of this environment. Resolves with
 * its base address for QUILLON_WB_BASE_URL and its control calls; `stopAll` ends it.
 */
export async function startFakeWb({ args = [], limits = false, env = {} } = {}) {
  const limitArgs = limits ? ["--limits", join(WB_FIXTURES, "limits.json")] : [];
  const child = spawn(binaryFor("fakeWb"), ["--port", "0", ...limitArgs, ...args], {
    env: { ...process.env, ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let stdout = "";
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const base = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`fake_wb did not start within 10 s; stderr: ${stderr}`)), 10_000);
    child.stdout.on("data", (chunk) => {
      stdout += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(stdout);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    exited.then(({ code }) => {
      clearTimeout(timer);
      reject(new Error(`fake_wb exited with ${code}; stderr: ${stderr}`));
    });
  });
  const control = (path, body) =>
    fakeControl(new URL(path, base), body).then((text) => (text ? JSON.parse(text) : null));
  const fake = {
    child,
    base,
    /** Every request received, in order, each with the status it was answered. */
    requests: () => control("/__fake/requests"),
    script: (script) => control("/__fake/script", JSON.stringify(script)),
    /** Spoils the answers of a route or a family of routes (fake_wb/faults.h). */
    fault: (fault) => control("/__fake/fault", JSON.stringify(fault)),
    /** Refuses the token from the `after`th request on, as a revoked token is refused. */
    revokeToken: (after) => control("/__fake/revoke_token", JSON.stringify({ after })),
    reset: () => control("/__fake/reset", ""),
    close: async () => {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
      await exited;
    },
  };
  running.add(fake);
  return fake;
}

/** The fixture's order once per [day, srid], placed on that day under that srid, for scripting the orders answer. */
export function wbOrdersOn(orders) {
  const [order] = JSON.parse(readFileSync(join(WB_FIXTURES, "statistics", "api.v1.supplier.orders.json"), "utf8"));
  return orders.map(([day, srid]) => ({ ...order, date: `${day}T18:08:31`, lastChangeDate: `${day}T19:00:00`, srid }));
}

/** Scripts the next orders answer of `fake` with `orders`. */
export const scriptWbOrders = (fake, orders) =>
  fake.script({ method: "GET", role: "statistics", path: "/api/v1/supplier/orders", answers: [{ body: JSON.stringify(orders) }] });

/**
 * A started app whose vault's profile has one seller with the "wildberries" token `token`, its
 * marketplace at `fake`; `firstRunDone` also completes the first run, for the data pages; `env`
 * adds to the app's environment. `home` holds a vault made before (kept), else a new one is made.
 */
export async function startAppWithWbToken(fake, { token = "T", firstRunDone = false, env: extraEnv = {}, home: madeHome } = {}) {
  const home = madeHome ?? makeHome();
  const env = { QUILLON_WB_BASE_URL: fake.base, ...extraEnv };
  const data = join(home, "Documents", "Quillon", "data");
  if (madeHome === undefined) await stopApp(await startApp({ home, env }));
  const connection = { token, last_validated: null, active: true, additional_params: {} };
  writeFileSync(
    join(data, "user_profile.json"),
    JSON.stringify({ sellers: [{ id: "seller_a", name: "a", marketplaces: { wildberries: connection } }], spreadsheet_id: null }),
  );
  const app = await startApp({ home, env });
  if (firstRunDone) await call(app, "first_time_complete");
  return { app, database: join(data, "primary.db") };
}

/**
 * The app's event stream as a page opens it, resolved once the app has taken the stream in (its
 * answer has begun), so that no line of a call made afterwards is missed: every event kept in
 * order; `reply(id)` resolves with the `ipc_reply` of a call, `until(test)` once an event passes
 * `test`.
 */
export async function openEvents(app, page = "e2e") {
  const events = [];
  const watchers = [];
  let buffer = "";
  let opened;
  const answered = new Promise((resolve) => (opened = resolve));
  const stream = httpRequest(new URL(`/events?page=${page}`, app.origin), { headers: { Cookie: app.cookie }, agent: false }, (response) => {
    opened();
    response.setEncoding("utf8");
    response.on("data", (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf("\n\n")) !== -1) {
        const block = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const name = /^event: (.*)$/m.exec(block)?.[1];
        const data = block.split("\n").filter((line) => line.startsWith("data: ")).map((line) => line.slice(6)).join("\n");
        if (!name || !data) continue;
        events.push({ name, data: JSON.parse(data) });
        for (const watcher of [...watchers]) watcher();
      }
    });
  });
  stream.on("error", () => opened());
  stream.end();
  await answered;
  const until = (test) =>
    new Promise((resolve) => {
      const look = () => {
        const found = events.find(test);
        if (!found) return false;
        watchers.splice(watchers.indexOf(look), 1);
        resolve(found);
        return true;
      };
      watchers.push(look);
      look();
    });
  return {
    page,
    /** The payloads of the `app_log` lines so far. */
    logLines: () => events.filter((event) => event.name === "app_log").map((event) => event.data),
    /** The payloads of the events named `name` so far. */
    named: (name) => events.filter((event) => event.name === name).map((event) => event.data),
    until,
    reply: (id) => until((event) => event.name === "ipc_reply" && event.data.call === id).then((event) => event.data),
    close: () => stream.destroy(),
  };
}

function fakeControl(url, body) {
  return new Promise((resolve, reject) => {
    const outgoing = httpRequest(url, { method: body === undefined ? "GET" : "POST", agent: false }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => {
        const text = Buffer.concat(chunks).toString("utf8");
        if (response.statusCode === 200) resolve(text);
        else reject(new Error(`fake_wb ${url.pathname}: ${response.statusCode} ${text}`));
      });
    });
    outgoing.on("error", reject);
    outgoing.end(body);
  });
}

export async function launchBrowser(options) {
  const browser = await launchChromium(options);
  running.add(browser);
  return browser;
}

/** A page that records console errors, uncaught errors and failed requests. */
export async function openPage(browser, contextOptions = {}) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  return { page, context, problems: watchProblems(page) };
}

const ONE_PIXEL_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
  "base64",
);

/**
 * A page of the app that already holds the session cookie the launch address would set, waiting up
 * to `stepMs` per step and watching its faults. The fixtures' photos live on the marketplace's
 * image hosts, out of reach of a test: with `outsideAsPixel` every request to another origin is
 * answered with a one-pixel image, so that only the app's own requests can fail.
 */
export async function openAppPage(browser, app, stepMs, { outsideAsPixel = false } = {}) {
  const { page, context, problems } = await openPage(browser);
  page.setDefaultTimeout(stepMs);
  const faults = watchPageFaults(page);
  const [name, value] = app.cookie.split("=");
  await context.addCookies([{ name, value, url: app.origin }]);
  if (outsideAsPixel) {
    await context.route((url) => url.origin !== new URL(app.origin).origin, (route) =>
      route.fulfill({ status: 200, contentType: "image/png", body: ONE_PIXEL_PNG }),
    );
  }
  return { page, context, problems, faults };
}

/** `openAppPage`, with `open(tab)` showing the settings page on that tab. */
export async function openSettingsPage(browser, app, stepMs) {
  const { page, problems, faults } = await openAppPage(browser, app, stepMs);
  const open = async (tab) => {
    await page.goto(new URL("settings", app.origin).href, { waitUntil: "load" });
    await page.getByRole("tab", { name: tab, exact: true }).click();
  };
  return { page, problems, faults, open };
}

/** The page opened from the launch address, with the interface's client on `window.quillon`. */
export async function openWithClient(browser, app) {
  const { page } = await openPage(browser);
  await page.goto(app.url, { waitUntil: "load" });
  await page.addScriptTag({ content: await clientBundle() });
  return page;
}

export function watchProblems(page) {
  const problems = { consoleErrors: [], pageErrors: [], failedRequests: [] };
  page.on("console", (message) => message.type() === "error" && problems.consoleErrors.push(message.text()));
  page.on("pageerror", (error) => problems.pageErrors.push(String(error)));
  page.on("requestfailed", (request) => problems.failedRequests.push(request.url()));
  page.on("response", (response) => response.status() >= 400 && problems.failedRequests.push(response.url()));
  return problems;
}

// Reopening a page cuts off the old page's status poll or event stream: the shell's own background
// failures, no fault of the page under test.
const SHELL_DUTIES = ["/ipc/get_status", "/ipc/cash_bridge_check_alerts", "/events"];
const SHELL_CONSOLE = [/^Failed to load resource/];

/** The page's console errors and failed request paths so far, without the shell's own. */
export function watchPageFaults(page) {
  const failedRequests = [];
  const consoleErrors = [];
  const recordFailure = (url) => {
    const path = new URL(url).pathname;
    if (!SHELL_DUTIES.includes(path)) failedRequests.push(path);
  };
  page.on("response", (response) => response.status() >= 400 && recordFailure(response.url()));
  // A request the page gave up because it navigated away ("net::ERR_ABORTED") is no failure.
  page.on("requestfailed", (request) => request.failure()?.errorText !== "net::ERR_ABORTED" && recordFailure(request.url()));
  page.on("console", (message) => {
    if (message.type() === "error" && !SHELL_CONSOLE.some((pattern) => pattern.test(message.text()))) {
      consoleErrors.push(message.text());
    }
  });
  return () => ({ consoleErrors, failedRequests });
}

/**
 * Runs "📅 Только за вчера" on the sync page shown in `page` to its end: the success line, the run
 * over on the page (the cancel button gone) and, after the first good run on a fresh vault, the
 * page's invitation mark written, so that opening the next page cuts off no request.
 */
export async function syncYesterdayOnPage(page) {
  const invitationMarked = page.waitForResponse((response) => response.url().endsWith("/ipc/save_constant"));
  await page.getByRole("button", { name: "📅 Только за вчера" }).click();
  await page.getByText("Синхронизация успешно завершена!").waitFor();
  await page.getByRole("button", { name: "❌ Отменить" }).waitFor({ state: "detached" });
  await invitationMarked;
}

/**
 * Starts noting the texts of the elements matching `selector` on the page shown in `page`, however
 * briefly they stand; answers a check whether some noted text held `text`. For what a quick run
 * shows only while it goes.
 */
export async function noteShownTexts(page, selector) {
  await page.evaluate((wanted) => {
    const shown = (window.shownTexts = new Set());
    const note = () => document.querySelectorAll(wanted).forEach((node) => shown.add(node.textContent));
    note();
    new MutationObserver(note).observe(document.body, { childList: true, subtree: true, characterData: true });
  }, selector);
  return (text) => page.evaluate((held) => [...window.shownTexts].some((noted) => noted.includes(held)), text);
}

/** The interface's sheet module, bundled for node, so that a test file is made as the interface makes files. */
export async function sheetModule() {
  const ui = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "ui");
  const { build } = createRequire(join(ui, "package.json"))("esbuild");
  const bundle = await build({ entryPoints: [join(ui, "src/shared/sheet.ts")], bundle: true, format: "esm", platform: "node", write: false, logLevel: "silent" });
  return import(`data:text/javascript;base64,${Buffer.from(bundle.outputFiles[0].text).toString("base64")}`);
}

/**
 * The first-run wizard, shown in `page`, answered as a new user answers it: the offered folder
 * `vault`, a clean start, then into the application.
 */
export async function finishFirstRunFromScratch(page, vault) {
  await page.waitForURL("**/first-time");
  await page.getByRole("button", { name: "Продолжить →" }).click();
  await page.getByTestId("chosen-path").filter({ hasText: vault }).waitFor();
  await page.getByText("✓ Путь в порядке, замечаний нет.").waitFor();
  await page.getByRole("button", { name: "Продолжить →" }).click();
  await page.getByLabel(/Начать с чистого листа/).check();
  await page.getByRole("button", { name: "Готово →" }).click();
  await page.getByText("Всё готово ✓").waitFor();
  await page.getByRole("button", { name: "Перейти в приложение →" }).click();
  await page.waitForURL((url) => url.pathname === "/");
}

/**
 * A second HOME holding a byte copy of a stopped app's HOME, its bootstrap file naming the copied
 * vault: the same vault, the same id, in another place.
 */
export function copyHome(home) {
  const copy = makeHome();
  cpSync(home, copy, { recursive: true });
  const bootstrap = join(copy, ".config", "com.quillon.app", "bootstrap.json");
  writeFileSync(bootstrap, readFileSync(bootstrap, "utf8").replaceAll(JSON.stringify(home).slice(1, -1), JSON.stringify(copy).slice(1, -1)));
  return copy;
}

/** Ends every browser and binary still running; call after each test, failed ones too. */
export async function stopAll() {
  for (const item of [...running]) {
    if (typeof item.close === "function") {
      await item.close().catch(() => {});
      running.delete(item);
    } else {
      await stopApp(item);
    }
  }
}
