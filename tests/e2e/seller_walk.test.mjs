// A seller's walk over every page and tab after refused connections, the right token, refused
// balance loads and a sync of yesterday, ending with refused synchronisations: no visible text
// holds a marketplace answer's JSON («{"»), an English «Error:», a count whose noun disagrees with
// it («1 записей»), a decimal point («4.0x») or a minus before a zero («−0,00 ₽»); each refusal
// (401, 403, 429, 500) shows one Russian sentence where the seller acted, without JSON, request id
// or English words of the marketplace.
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openAppPage, PAGES, startApp, startFakeWb, stopAll, stopApp, syncYesterdayOnPage } from "./harness.mjs";
import { disagreements, failureFaults, numberFaults } from "./shown_texts.mjs";

afterEach(stopAll);

test("the text detectors tell agreeing counts, Russian numbers and clean failures from the others", () => {
  assert.deepEqual(disagreements("1 товар, 2 товара, 5 товаров, 11 товаров, 21 товар, 22 товара, 1 000 товаров, 101 отзыв"), []);
  assert.deepEqual(disagreements("из 1 доставки, более 21 дня, по 31 дню, 2024-05-14 3 дня, Топ-10 складов, 1,5 товара"), []);
  assert.deepEqual(disagreements("1 записей · 2 товаров · 1 колонок · 1 неотвеченных · 12 записи · 1 подозрительных"), [
    "1 записей",
    "2 товаров",
    "1 колонок",
    "1 неотвеченных",
    "12 записи",
    "1 подозрительных",
  ]);
  assert.deepEqual(numberFaults("4,0x · 14.12.2026 · app 0.1.0 · 127.0.0.1 · 2024-05-01 · −12,5 ₽ · 0,00 ₽ · −0,5 · Н1 · 14–20.12 · 28.12–03.01"), []);
  assert.equal(numberFaults("ROAS 4.0x · 1.5 KB · −0,00 ₽ · за -0,0с · −0 ₽").length, 5);
  assert.deepEqual(failureFaults("Ошибка проверки токена: Ошибка HTTP 429"), []);
  assert.equal(failureFaults('Ошибка HTTP 429: limited by c122a060 {"title":"x"}').length, 3);
});

// The logistics tabs are buttons of their own strip.
const BUTTON_TABS = { "/logistics": ["💸 Перерасход", "⚡ Скорость складов", "📦 План поставки", "🧮 Симулятор"] };
const STEP_MS = 60_000;
const SELLER_INFO = { method: "GET", role: "common", path: "/api/v1/seller-info" };
const BALANCE = { method: "GET", role: "finance", path: "/api/v1/account/balance" };
// A token of a real one's length: the page masks a token that a failure echoes.
const TOKEN = "eyJhbGciOiJFUzI1NiJ9.seller-walk";

test("a seller's walk over every page and tab shows no raw answer, no English error, no count at odds with its noun and no number with a point; each refusal one Russian sentence where the seller acted", async () => {
  const fake = await startFakeWb({ args: ["--token", TOKEN] });
  const app = await startApp({ env: { QUILLON_WB_BASE_URL: fake.base } });
  assert.equal((await call(app, "first_time_complete")).status, 200);
  const { page } = await openAppPage(await launchBrowser(), app, STEP_MS);
  const findings = [];
  const looked = [];
  const met = [];
  const look = async (where) => {
    looked.push(where);
    // The page's first reads have their answers.
    await page.waitForTimeout(400);
    const text = await page.locator("body").innerText();
    if (text.includes('{"')) findings.push(`${where}: «{"» in ${JSON.stringify(text.slice(text.indexOf('{"') - 80, text.indexOf('{"') + 80))}`);
    for (const english of text.match(/.{0,60}\bError:.{0,40}/g) ?? []) findings.push(`${where}: ${english}`);
    for (const count of disagreements(text, met)) findings.push(`${where}: «${count}»`);
    for (const number of numberFaults(text)) findings.push(`${where}: ${number}`);
  };
  const refusal = (where, text) => findings.push(...failureFaults(text).map((fault) => `${where}: ${fault}`));

  // Refused connections, each told in the token card; then the right token.
  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });
  const card = page.getByRole("region", { name: "Wildberries", exact: true });
  const tokenField = page.getByPlaceholder("API токен...");
  const connections = [
    [401, null, "не принял токен"],
    [429, { status: 429, times: 4 }, "HTTP 429"],
    [403, { status: 403, times: 1 }, "не принял токен"],
    [500, { status: 500, times: 4 }, "HTTP 500"],
  ];
  for (const [status, fault, shown] of connections) {
    if (fault) await fake.fault({ ...SELLER_INFO, ...fault });
    await tokenField.fill(status === 401 ? "wrong-token" : TOKEN);
    await tokenField.press("Enter");
    const alert = card.getByRole("alert", { name: "Ошибка подключения" });
    await alert.filter({ hasText: shown }).waitFor();
    assert.equal(await card.getByRole("alert").count(), 1, `the ${status} refusal stands once`);
    refusal(`connection ${status}`, await alert.innerText());
  }
  await look("refused connections");

  // The balance the connection loads, then each reload, refused; the top bar tells why.
  const balances = [
    [401, 1, "401"],
    [403, 1, "403"],
    [429, 2, "Лимит запросов"],
    [500, 1, "500"],
  ];
  for (const [status, repeat, shown] of balances) {
    await fake.script({ ...BALANCE, answers: [{ status, fixture: `errors/${status}.json`, repeat }] });
    if (status === 401) {
      await tokenField.fill(TOKEN);
      await page.getByRole("button", { name: "Подключить", exact: true }).click();
      await page.getByText("Wildberries подключён").waitFor();
      await card.getByRole("alert").waitFor({ state: "detached" });
    } else {
      await page.getByRole("button", { name: "Обновить баланс" }).click();
    }
    const hint = page.getByText("Баланс: нажмите ↻").and(page.locator(`[title*="${shown}"]`));
    await hint.waitFor();
    refusal(`balance ${status}`, await hint.getAttribute("title"));
  }
  await page.getByRole("button", { name: "Обновить баланс" }).click();
  await page.getByText("К выводу").waitFor();

  // Yesterday with the penalties and the reviews, so that their tabs and the alerts show rows.
  await page.getByRole("button", { name: /Опции синхронизации/ }).click();
  for (const option of await page.getByRole("switch").all()) await option.check();
  await syncYesterdayOnPage(page);
  // The sync log, line by line.
  await look("sync of yesterday");

  for (const [path, heading] of PAGES) {
    await page.goto(new URL(path, app.origin).href, { waitUntil: "load" });
    await page.getByRole("heading", { level: 1, name: heading, exact: true }).waitFor();
    await look(path);
    for (const name of BUTTON_TABS[path] ?? []) {
      await page.getByRole("button", { name, exact: true }).click();
      await look(`${path} › ${name}`);
    }
    // Every tab, the nested ones included, each once.
    const opened = new Set();
    for (let round = 0; round < 80; round++) {
      const names = await page.getByRole("tab").allInnerTexts();
      const next = names.findIndex((name) => !opened.has(name));
      if (next < 0) break;
      opened.add(names[next]);
      const tab = page.getByRole("tab").nth(next);
      if (await tab.isDisabled()) continue;
      await tab.click();
      await look(`${path} › ${names[next].trim()}`);
    }
  }

  // Synchronisations the marketplace refuses: a category (403), a limit (429), a failing server
  // (500), then the token itself (401). The sync card's badge and the log's failure lines tell it.
  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });
  const runYesterday = async (outcome) => {
    await page.getByRole("button", { name: "📅 Только за вчера" }).click();
    const badge = page.locator(`[data-status="${outcome}"]`);
    await badge.waitFor();
    await page.getByRole("button", { name: "❌ Отменить" }).waitFor({ state: "detached" });
    return badge.textContent();
  };
  const failureLines = async () =>
    (await page.getByTestId("sync-log").locator("[data-kind]").allInnerTexts()).filter((line) => /HTTP|Не загружено|не даёт доступа|отклонил|частично/.test(line));
  await fake.fault({ method: "GET", role: "advert", status: 403 });
  await fake.fault({ method: "POST", role: "analytics", status: 429 });
  await fake.fault({ method: "POST", role: "finance", path: "/api/finance/v1/sales-reports/detailed", status: 500 });
  refusal("sync 403/429/500", await runYesterday("partial"));
  const partialLines = await failureLines();
  for (const status of [429, 500]) assert.ok(partialLines.some((line) => line.includes(`HTTP ${status}`)), partialLines.join("\n"));
  for (const line of partialLines) refusal("sync 403/429/500 log", line);
  await look("refused sync");
  await fake.reset();
  await fake.revokeToken(0);
  const revoked = await runYesterday("error");
  assert.match(revoked, /отклонил токен.*HTTP 401/);
  refusal("sync 401", revoked);
  for (const line of await failureLines()) refusal("sync 401 log", line);

  assert.deepEqual(findings, []);
  // The walk saw the pages' tabs and the counts the sync wrote.
  assert.ok(looked.length > 35, looked.join("\n"));
  assert.ok(met.length > 20, met.join("\n"));
  console.log(`${looked.length} views, ${met.length} counts: ${[...new Set(met)].join(", ")}`);
  await stopApp(app);
});
