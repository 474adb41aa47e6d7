// How the interface speaks of the token categories a cabinet's runs found missing: their names as
// the marketplace's token settings show them, and the one mend every notice about them gives.

export const PROMOTION_CATEGORY = "Продвижение";
export const FINANCE_CATEGORY = "Финансы";

/** The categories as a notice names them: «Продвижение», «Финансы». */
export function quoteCategories(names: readonly string[]): string {
  return names.map((name) => `«${name}»`).join(", ");
}

/** What the seller does about it; "many" where the sentence names the categories as a list. */
export function tokenCategoryMend(number: "one" | "many"): string {
  return `создайте токен с ${number === "one" ? "этой категорией" : "этими категориями"} и подключите его заново`;
}

/** One sentence on a single missing category: what it leaves out, then the mend. */
export function missingCategoryNotice(category: string, lacking: string): string {
  return `Токен не даёт доступа к категории ${quoteCategories([category])}: ${lacking} — ${tokenCategoryMend("one")}.`;
}
