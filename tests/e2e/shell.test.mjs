// The shell as a process: its launch address and refusals, calls and events through the page's own
// client, its plug-in commands, and how it starts and ends.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import {
  call,
  clientBundle,
  jsonLines,
  launchBrowser,
  makeHome,
  openPage,
  openWithClient,
  request,
  startApp,
  stopAll,
  stopApp,
} from "./harness.mjs";

afterEach(stopAll);

test("the launch address carries this start's key and becomes the session cookie", async () => {
  const app = await startApp({ which: "testShell" });
  assert.match(app.stdout, /^http:\/\/127\.0\.0\.1:\d+\/launch\?key=[0-9a-f]{64}\n/m);
  const launch = await request(app, app.url, { headers: { Cookie: "" } });
  assert.equal(launch.status, 303);
  assert.equal(launch.headers.location, "/");
  assert.deepEqual(launch.headers["set-cookie"], [`${app.cookie}; Path=/; HttpOnly; SameSite=Strict`]);

  const without = { headers: { Cookie: "" } };
  const refused = [
    await request(app, "/", without),
    await request(app, "/events", without),
    await request(app, "/ipc/test_count", { ...without, method: "POST", body: "{}" }),
    await request(app, "/ipc/test_count", { method: "POST", body: "{}", headers: { Host: `evil.example:${app.port}` } }),
    await request(app, "/ipc/test_count", { method: "POST", body: "{}", headers: { Origin: "http://evil.example" } }),
  ];
  assert.deepEqual(refused.map((answer) => answer.status), [403, 403, 403, 403, 403]);
  assert.ok(refused.every((answer) => !("access-control-allow-origin" in answer.headers)));
  assert.deepEqual(await call(app, "test_runs").then((answer) => answer.body), "0");
});

test("calls through the page's client: synchronous, asynchronous, refused, and events", async () => {
  const app = await startApp({ which: "testShell" });
  const browser = await launchBrowser();
  const page = await openWithClient(browser, app);
  const answers = await page.evaluate(async () => {
    const { invoke, commands } = window.quillon;
    const slow = invoke("test_slow");
    const status = await commands.get_status();
    await invoke("test_release");
    return {
      status,
      slow: await slow,
      failed: await invoke("test_slow_fail").catch((error) => `rejected: ${error}`),
      unknown: await invoke("nope").catch((error) => `rejected: ${error}`),
    };
  });
  assert.equal(answers.status.message, "test");
  assert.deepEqual(answers.slow, { slow: true });
  assert.equal(answers.failed, "rejected: slow failure");
  assert.equal(answers.unknown, "rejected: Command nope not found");

  await page.evaluate(() => {
    window.lines = [];
    return window.quillon.onAppLog((line) => window.lines.push(line));
  });
  await call(app, "test_emit", { event: "app_log", payload: JSON.stringify("ℹ️  x") });
  await page.waitForFunction(() => window.lines.length === 1, null, { timeout: 5000 });
  assert.deepEqual(await page.evaluate(() => window.lines), ["ℹ️  x"]);
});

test("the plug-in commands of the real application and its grants", async () => {
  const home = makeHome();
  const record = join(home, "record.jsonl");
  const app = await startApp({ home, env: { QUILLON_PLATFORM_RECORD: record } });
  const cases = [
    ["plugin:opener|open_url", { url: "https://example.org" }, 200],
    ["plugin:opener|open_url", { url: "file:///home/u/report.pdf" }, 400],
    ["plugin:window|set_size", {}, 400],
    ["plugin:window|hide", {}, 400],
    ["plugin:fs|read_file", { path: "/etc/passwd" }, 400],
    ["plugin:notification|is_permission_granted", {}, 200],
    ["plugin:notification|request_permission", {}, 200],
    ["plugin:notification|notify", { title: "t", body: "b" }, 200],
    ["nope", {}, 400],
  ];
  const answers = [];
  for (const [command, args] of cases) answers.push(await call(app, command, args));
  assert.deepEqual(answers.map((answer) => answer.status), cases.map(([, , status]) => status));
  assert.equal(answers[5].body, "true");
  assert.equal(answers[6].body, '"granted"');
  assert.equal(answers[8].body, "Command nope not found");
  assert.deepEqual(jsonLines(record), [
    { call: "open_url", url: "https://example.org" },
    { call: "notify", title: "t", body: "b" },
  ]);
});

test("the page closing the window ends the process with 0", async () => {
  const app = await startApp();
  const closed = await call(app, "plugin:window|close");
  assert.deepEqual([closed.status, closed.body], [200, "null"]);
  assert.deepEqual(await app.exited, { code: 0, signal: null });
});

for (const signal of ["SIGINT", "SIGTERM"]) {
  test(`${signal} ends the process with 0 within 5 s while a command still runs`, async () => {
    const app = await startApp({ which: "testShell" });
    assert.equal((await call(app, "test_slow")).status, 202);
    const deadline = new Promise((resolve) => setTimeout(() => resolve("still running after 5 s"), 5000));
    app.child.kill(signal);
    assert.deepEqual(await Promise.race([app.exited, deadline]), { code: 0, signal: null });
  });
}

test("without --headless and without a display the launch address goes to the browser", async () => {
  const home = makeHome();
  const record = join(home, "record.jsonl");
  const app = await startApp({ home, headless: false, env: { QUILLON_PLATFORM_RECORD: record } });
  // The address is printed before the opener writes its record.
  const written = () => existsSync(record) && readFileSync(record, "utf8").endsWith("\n");
  for (let waited = 0; !written() && waited < 5000; waited += 50) await delay(50);
  assert.deepEqual(jsonLines(record), [{ call: "open_url", url: app.url }]);
});

test("a --port that is taken stops the start, naming the address", async () => {
  const taken = createServer();
  await new Promise((resolve) => taken.listen(0, "127.0.0.1", resolve));
  const port = taken.address().port;
  try {
    await assert.rejects(startApp({ args: ["--port", String(port)] }), new RegExp(`exited with 101.*127\\.0\\.0\\.1:${port}`, "s"));
  } finally {
    taken.close();
  }
});

test("the folder picker answers from QUILLON_FAKE_FOLDER_PICK", async () => {
  for (const [scripted, expected] of [["/tmp/chosen vault", '"/tmp/chosen vault"'], ["", "null"]]) {
    const app = await startApp({ which: "testShell", env: { QUILLON_FAKE_FOLDER_PICK: scripted } });
    const browser = await launchBrowser();
    const page = await openWithClient(browser, app);
    const chosen = await page.evaluate(() => window.quillon.invoke("test_pick_folder"));
    assert.equal(JSON.stringify(chosen), expected);
    await stopAll();
  }
});

test("a second start on the same HOME keeps the port, and the page its local storage", async () => {
  const home = makeHome();
  const profile = makeHome();
  const first = await startApp({ home });
  let browser = await launchBrowser({ userDataDir: profile });
  let page = await browser.newPage();
  await page.goto(first.url, { waitUntil: "load" });
  await page.evaluate(() => localStorage.setItem("ql:theme", "dark"));
  await browser.close();
  await stopApp(first);

  const second = await startApp({ home });
  assert.equal(second.port, first.port);
  browser = await launchBrowser({ userDataDir: profile });
  page = await browser.newPage();
  await page.goto(second.url, { waitUntil: "load" });
  assert.equal(await page.evaluate(() => localStorage.getItem("ql:theme")), "dark");
  assert.equal(await page.evaluate(() => document.documentElement.getAttribute("data-color-scheme")), "dark");
  await browser.close();
});

test("two instances with their own HOMEs both answer in one browser", async () => {
  const one = await startApp({ which: "testShell" });
  const two = await startApp({ which: "testShell" });
  const browser = await launchBrowser();
  const { context } = await openPage(browser);
  const pages = [];
  for (const app of [one, two]) {
    const page = await context.newPage();
    await page.goto(app.url, { waitUntil: "load" });
    await page.addScriptTag({ content: await clientBundle() });
    pages.push(page);
  }
  for (const page of pages) {
    assert.equal((await page.evaluate(() => window.quillon.commands.get_status())).message, "test");
  }
});
