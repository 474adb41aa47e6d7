// The Google sign-in and the Sheets export through the real binary, against the fake Google: the
// test plays the browser, opening the consent URL that the application recorded and following the
// fake's redirect to the application's listener. Once through the client alone, once from the pages:
// the synchronisation page's Google Sheets card connects, and the settings' export tab writes, and
// tells each refusal of the service (401, 403, 429, 500) in one Russian sentence.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { request as httpRequest } from "node:http";
import { createServer } from "node:net";
import { join } from "node:path";
import { afterEach, test } from "node:test";
import {
  call,
  jsonLines,
  launchBrowser,
  makeHome,
  openSettingsPage,
  openWithClient,
  startApp,
  stopAll,
  stopApp,
} from "./harness.mjs";
import { failureFaults } from "./shown_texts.mjs";

let fake;
afterEach(async () => {
  await stopAll();
  fake?.kill("SIGTERM");
});

async function startFakeGoogle() {
  const child = spawn(process.env.QUILLON_FAKE_GOOGLE, [], { stdio: ["ignore", "pipe", "inherit"] });
  let out = "";
  const base = await new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (match) resolve(match[1]);
    });
    child.on("exit", (code) => reject(new Error(`fake_google exited with ${code}`)));
  });
  return { child, base };
}

function get(url, { method = "GET", body } = {}) {
  return new Promise((resolve, reject) => {
    const outgoing = httpRequest(url, { method, agent: false, headers: body ? { "Content-Type": "application/json" } : {} }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString("utf8") }));
    });
    outgoing.on("error", reject);
    outgoing.end(body);
  });
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function recordedUrl(file) {
  for (let attempt = 0; attempt < 200; attempt++) {
    const opened = existsSync(file) ? jsonLines(file).filter((line) => line.call === "open_url") : [];
    if (opened.length > 0) return opened[0].url;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error("no consent URL was opened");
}

function addMetrics(vault, values) {
  execFileSync("sqlite3", [
    join(vault, "data", "primary.db"),
    "INSERT INTO normalized_metrics(date, product_id, product_name, metric, value, unit, source) VALUES " +
      values.map(([date, value]) => `('${date}', 7, 'Платье', 'заказы_шт', ${value}, 'шт', 'api')`).join(", ") +
      ";",
  ]);
}

// Google's ids are 44 letters, digits, "-" and "_"; the page refuses anything shorter.
const SHEET = "1QxuillonTestSheet0123456789abcdefghij_-KLMNO";

// A vault with the given metrics, a spreadsheet of a real id's shape on the fake, and the app started against it.
async function startWithGoogle(google, metrics) {
  const home = makeHome();
  const vault = join(home, "Documents", "Quillon");
  await stopApp(await startApp({ home }));
  addMetrics(vault, metrics);
  await get(`${google.base}/__fake/spreadsheet`, { method: "POST", body: JSON.stringify({ id: SHEET }) });
  const record = join(home, "record.jsonl");
  const port = await freePort();
  const app = await startApp({
    home,
    env: {
      QUILLON_GOOGLE_BASE_URL: google.base,
      QUILLON_GOOGLE_REDIRECT_PORT: String(port),
      QUILLON_GOOGLE_CLIENT_ID: "quillon-test.apps.googleusercontent.com",
      QUILLON_GOOGLE_CLIENT_SECRET: "fake-client-secret",
      QUILLON_PLATFORM_RECORD: record,
      // The sign-in waits for the browser for 10 scaled minutes: keep that well above the test's pace.
      QUILLON_TIME_SCALE: "0.05",
    },
  });
  return { app, vault, record, port };
}

// Plays the browser: the consent page the app opened, then the fake's redirect to the app's listener.
async function answerSignIn(google, { record, port }) {
  const consent = await recordedUrl(record);
  assert.ok(consent.startsWith(`${google.base}/accounts/o/oauth2/v2/auth?response_type=code&`), consent);
  const redirect = await get(consent);
  assert.equal(redirect.status, 302);
  assert.ok(redirect.headers.location.startsWith(`http://127.0.0.1:${port}/?code=`), redirect.headers.location);
  const landing = await get(redirect.headers.location);
  assert.equal(landing.status, 200);
  assert.match(landing.body, /Авторизация Google завершена!/);
}

const fakeTab = async (google, render = "") =>
  JSON.parse((await get(`${google.base}/__fake/tab?spreadsheet=${SHEET}&tab=NormalizedMetrics&render=${render}`)).body);

const HEADER = ["Дата", "Товар ID", "Товар Название", "Метрика", "Значение", "Единица", "Источник"];

test("connect_google signs in through the listener and the export writes the metrics' tab", async () => {
  const google = await startFakeGoogle();
  fake = google.child;
  const started = await startWithGoogle(google, [["2024-05-01", 3], ["2024-05-02", 4.5]]);
  const { app, vault } = started;
  const browser = await launchBrowser();
  const page = await openWithClient(browser, app);
  await page.evaluate((sheetsId) => {
    window.lines = [];
    window.quillon.onAppLog((line) => window.lines.push(line));
    window.connected = window.quillon.invoke("connect_google", { sheetsId });
  }, SHEET);

  await answerSignIn(google, started);
  assert.equal(await page.evaluate(() => window.connected), true);

  assert.equal(await page.evaluate(() => window.quillon.invoke("export_to_google_sheets", { tabName: "normalized_metrics" })), "OK");
  // The fake shows numbers as a Russian-locale sheet does.
  assert.deepEqual(await fakeTab(google), [
    HEADER,
    ["2024-05-01", "7", "Платье", "заказы_шт", "3", "шт", "api"],
    ["2024-05-02", "7", "Платье", "заказы_шт", "4,5", "шт", "api"],
  ]);

  assert.equal(statSync(join(vault, "data", "token.enc")).mode & 0o777, 0o600);
  const requests = JSON.parse((await get(`${google.base}/__fake/requests`)).body);
  const bearer = requests.map((r) => r.headers.Authorization).find(Boolean);
  const token = bearer.slice("Bearer ".length);
  const lines = await page.evaluate(() => window.lines);
  assert.ok(lines.includes("✅ Экспортировано 2 записи 'normalized_metrics' в Google Sheets"), lines.join("\n"));
  for (const secret of [token, "1//fake-refresh-1", "fake-client-secret"]) {
    assert.ok(!app.stdout.includes(secret) && !app.stderr.includes(secret), secret);
    assert.ok(!lines.some((line) => line.includes(secret)), secret);
  }
  assert.ok(!readFileSync(join(vault, "data", "token.enc")).includes(token));
});

test("the sync page connects Google Sheets, and the export tab then writes each period, numbers kept as numbers", async () => {
  const google = await startFakeGoogle();
  fake = google.child;
  const started = await startWithGoogle(google, [["2024-05-01", -1234.5], ["2024-05-02", 2]]);
  const { app, vault } = started;
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page, problems, faults, open } = await openSettingsPage(await launchBrowser(), app, 60_000);
  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });

  const card = page.getByRole("region", { name: "Google Sheets" });
  await card.getByText("Не подключён").waitFor();
  await card.getByPlaceholder("ID таблицы или ссылка на неё...").fill(`https://docs.google.com/spreadsheets/d/${SHEET}/edit#gid=0`);
  await card.getByRole("button", { name: "Подключить Google Sheets" }).click();
  await card.getByRole("button", { name: "Ожидание входа в Google..." }).waitFor();
  await answerSignIn(google, started);
  await card.getByText("✅ Подключен к Google Sheets").waitFor();
  await card.getByText("Подключён", { exact: true }).waitFor();

  const exportMetrics = async () => {
    await open("Экспорт");
    await page.getByRole("button", { name: "Экспорт в Google Sheets" }).click();
    await page.getByText("Данные успешно экспортированы в Google Sheets").waitFor();
  };
  await exportMetrics();
  assert.deepEqual(await fakeTab(google), [
    HEADER,
    ["2024-05-01", "7", "Платье", "заказы_шт", "-1234,5", "шт", "api"],
    ["2024-05-02", "7", "Платье", "заказы_шт", "2", "шт", "api"],
  ]);

  // Each refusal of the Sheets service reads as one Russian sentence in the tab, never Google's JSON.
  for (const status of [401, 403, 429, 500]) {
    await get(`${google.base}/__fake/fail_sheets`, { method: "POST", body: JSON.stringify({ nth: 1, status }) });
    await page.getByRole("button", { name: "Экспорт в Google Sheets" }).click();
    const refusal = await page.getByRole("status").filter({ hasText: `HTTP ${status}` }).innerText();
    assert.deepEqual(failureFaults(refusal), [], refusal);
  }

  // The next period alone in the vault: the sheet keeps May, read back and written again.
  execFileSync("sqlite3", [join(vault, "data", "primary.db"), "DELETE FROM normalized_metrics;"]);
  addMetrics(vault, [["2024-06-01", -0.5]]);
  await exportMetrics();
  assert.deepEqual(await fakeTab(google, "UNFORMATTED_VALUE"), [
    HEADER,
    ["2024-05-01", 7, "Платье", "заказы_шт", -1234.5, "шт", "api"],
    ["2024-05-02", 7, "Платье", "заказы_шт", 2, "шт", "api"],
    ["2024-06-01", 7, "Платье", "заказы_шт", -0.5, "шт", "api"],
  ]);
  assert.deepEqual(problems.pageErrors, []);
  assert.deepEqual(faults(), { consoleErrors: [], failedRequests: [] });
});
