// What a seller must never read on a page: a count whose noun disagrees with it («1 записей»), a
// number with a decimal point («4.0x») or a minus before a zero («−0,00 ₽»), and, in a failure's
// sentence, the marketplace's JSON, a request id or an English word that the failure's own text
// does not hold.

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
  ["подозрительный", "подозрительных", "подозрительных"],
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

/** The numbers of `text` written with a decimal point («4.0x», «1.5 KB») or a minus before a zero
 * («−0,00 ₽», «-0,0»), each with a little of what surrounds it. Dates («14.12.2026»), versions
 * («0.1.0») and addresses keep their points. */
export function numberFaults(shown) {
  // «14–20.12», «28.12–03.01»: the days of a week, not numbers.
  const text = shown.replace(/(?<![\d.])\d{1,2}(?:\.\d{2})?[–—]\d{1,2}\.\d{2}(?![\d.])/g, "");
  const around = (index, length) => JSON.stringify(text.slice(Math.max(0, index - 20), index + length + 20));
  const found = [];
  for (const match of text.matchAll(/(?<![\d.,\w])\d+\.\d+(?![\d.])/g)) found.push(`decimal point ${around(match.index, match[0].length)}`);
  for (const match of text.matchAll(/(?<![\d\w.,])[−-]0(?:,0+)?(?![\d,])/g)) found.push(`minus zero ${around(match.index, match[0].length)}`);
  return found;
}

// The words of the failure texts' own Parts that are not Russian: the statuses' phrases, the
// names of the marketplace, the services and the formats.
const PART_WORDS = new Set([
  "HTTP", "API", "Wildberries", "WB", "Unauthorized", "Forbidden", "Too", "Many", "Requests", "Internal", "Server", "Error",
  "Google", "Sheets", "ZIP", "Vault", "Export", "Quillon", "manifest", "json",
]);

/** What is wrong with a failure's sentence as a seller reads it: empty, not Russian, the answer's
 * JSON, a request id or an English word outside the Parts' own texts. */
export function failureFaults(text) {
  const found = [];
  if (!/[а-яё]/i.test(text)) found.push(`no Russian sentence: ${JSON.stringify(text)}`);
  if (/[{}]/.test(text)) found.push(`JSON: ${JSON.stringify(text)}`);
  const id = /(?<![\w-])(?=[0-9a-f]*\d)(?=[0-9a-f]*[a-f])[0-9a-f]{8,}(?![\w])/i.exec(text);
  if (id) found.push(`request id ${id[0]}: ${JSON.stringify(text)}`);
  const english = (text.match(/[A-Za-z]{2,}/g) ?? []).filter((word) => !PART_WORDS.has(word));
  if (english.length > 0) found.push(`English ${english.join(" ")}: ${JSON.stringify(text)}`);
  return found;
}
