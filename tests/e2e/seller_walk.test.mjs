// A seller's walk over every page and tab after a wrong token, the right one and a sync of
// yesterday: no visible text holds a marketplace answer's JSON («{"»), an English «Error:» or a
// count whose noun disagrees with it («1 записей», «2 товаров»).
import assert from "node:assert/strict";
import { afterEach, test } from "node:test";
import { call, launchBrowser, openAppPage, PAGES, startApp, startFakeWb, stopAll, stopApp, syncYesterdayOnPage } from "./harness.mjs";

afterEach(stopAll);

// The nouns the interface and the logs count, as [one, few, many]: «1 товар», «2 товара», «5 товаров».
const NOUNS = [
  ["товар", "товара", "товаров"],
  ["заказ", "заказа", "заказов"],
  ["отзыв", "отзыва", "отзывов"],
  ["вопрос", "вопроса", "вопросов"],
  ["день", "дня", "дней"],
  ["неделя", "недели", "недель"],
  ["запись", "записи", "записей"],
  ["строка", "строки", "строк"],
  ["файл", "файла", "файлов"],
  ["таблица", "таблицы", "таблиц"],
  ["колонка", "колонки", "колонок"],
  ["вариант", "варианта", "вариантов"],
  ["правило", "правила", "правил"],
  ["штраф", "штрафа", "штрафов"],
  ["замер", "замера", "замеров"],
  ["удержание", "удержания", "удержаний"],
  ["нотификация", "нотификации", "нотификаций"],
  ["уведомление", "уведомления", "уведомлений"],
  ["предупреждение", "предупреждения", "предупреждений"],
  ["ошибка", "ошибки", "ошибок"],
  ["доставка", "доставки", "доставок"],
  ["поставка", "поставки", "поставок"],
  ["артикул", "артикула", "артикулов"],
  ["метрика", "метрики", "метрик"],
  ["акция", "акции", "акций"],
  ["склад", "склада", "складов"],
  ["контрагент", "контрагента", "контрагентов"],
  ["операция", "операции", "операций"],
  ["чанк", "чанка", "чанков"],
  ["страница", "страницы", "страниц"],
  ["запрос", "запроса", "запросов"],
  ["сценарий", "сценария", "сценариев"],
  ["категория", "категории", "категорий"],
  ["неотвеченный", "неотвеченных", "неотвеченных"],
  ["критичный", "критичных", "критичных"],
];
const FORMS = new Map(NOUNS.flatMap((forms) => forms.map((form) => [form, forms])));
// After these the count takes the genitive: «из 1 доставки», «более 5 дней».
const GENITIVE = new Set(["из", "для", "от", "до", "около", "более", "менее", "свыше", "больше", "меньше", "старше", "с", "у", "после", "без", "кроме", "течение"]);
const rules = new Intl.PluralRules("ru");
const INDEX = { one: 0, few: 1, many: 2, other: 1 };

/** Each «count noun» of `text` whose noun is a counted noun in a form its count does not take;
 * every counted noun met is added to `met`. */
export function disagreements(text, met = []) {
  const found = [];
  const pattern = /(?<![\d.,:/\-–])(\d{1,3}(?:[\u00a0\u202f ]\d{3})+|\d+)[\u00a0 ]([а-яё]+)/gi;
  for (const match of text.matchAll(pattern)) {
    const forms = FORMS.get(match[2].toLowerCase());
    if (!forms) continue;
    met.push(match[0]);
    const count = Number(match[1].replace(/\D/g, ""));
    const before = /([а-яё]+)\s*$/i.exec(text.slice(Math.max(0, match.index - 20), match.index))?.[1]?.toLowerCase();
    // «по 2 дня», «на 1 неделю», «в 1 день»: the cases these take are not the ones counted here.
    if (before === "по") continue;
    const wanted = forms[INDEX[rules.select(count)]];
    const genitive = INDEX[rules.select(count)] === 0 ? forms[1] : forms[2];
    const word = match[2].toLowerCase();
    if (word !== wanted && !(GENITIVE.has(before) && word === genitive)) found.push(match[0]);
  }
  return found;
}

test("the count detector tells agreeing counts from disagreeing ones", () => {
  assert.deepEqual(disagreements("1 товар, 2 товара, 5 товаров, 11 товаров, 21 товар, 22 товара, 1 000 товаров, 101 отзыв"), []);
  assert.deepEqual(disagreements("из 1 доставки, более 21 дня, по 31 дню, 2024-05-14 3 дня, Топ-10 складов, 1,5 товара"), []);
  assert.deepEqual(disagreements("1 записей · 2 товаров · 1 колонок · 1 неотвеченных · 12 записи"), ["1 записей", "2 товаров", "1 колонок", "1 неотвеченных", "12 записи"]);
});

// The logistics tabs are buttons of their own strip.
const BUTTON_TABS = { "/logistics": ["💸 Перерасход", "⚡ Скорость складов", "📦 План поставки", "🧮 Симулятор"] };
const STEP_MS = 60_000;

test("a seller's walk over every page and tab shows no raw answer, no English error and no count at odds with its noun", async () => {
  const fake = await startFakeWb({ args: ["--token", "T"] });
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
  };

  // A token the marketplace refuses, then the right one.
  await page.goto(new URL("/", app.origin).href, { waitUntil: "load" });
  await page.getByPlaceholder("API токен...").fill("wrong-token");
  await page.getByPlaceholder("API токен...").press("Enter");
  await page.getByText(/Wildberries не принял токен/).first().waitFor();
  await look("wrong token");
  await page.getByPlaceholder("API токен...").fill("T");
  await page.getByRole("button", { name: "Подключить", exact: true }).click();
  await page.getByText("Wildberries подключён").waitFor();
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
  assert.deepEqual(findings, []);
  // The walk saw the pages' tabs and the counts the sync wrote.
  assert.ok(looked.length > 35, looked.join("\n"));
  assert.ok(met.length > 20, met.join("\n"));
  console.log(`${looked.length} views, ${met.length} counts: ${[...new Set(met)].join(", ")}`);
  await stopApp(app);
});
