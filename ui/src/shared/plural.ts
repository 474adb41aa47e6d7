// The Russian forms of a noun that meets a count: «1 товар», «2 товара», «5 товаров», «1,5 товара».
// Every text where a count meets a noun takes its form from here; the native side has the same
// rule (core/text/plural_ru.h).

const rules = new Intl.PluralRules("ru");
const countFormat = new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 2 });

/** The noun's form for `n`: `one` for 1, 21, 101…, `few` for 2–4, 22… and for fractions, `many`
 * for 0, 5–20, 111…. */
export function pluralRu(n: number, one: string, few: string, many: string): string {
  switch (rules.select(n)) {
    case "one":
      return one;
    case "many":
      return many;
    default:
      // "few", and "other" for a fraction, which takes the genitive singular: «1,5 товара».
      return few;
  }
}

/** The count in the Russian number format followed by its noun: «1 товар», «1 234 товара». */
export const countRu = (n: number, one: string, few: string, many: string): string =>
  `${countFormat.format(n)} ${pluralRu(n, one, few, many)}`;
