// A native command's error under a page's prefix, shown once: the native side composes most of its
// error texts with a prefix of its own ("Ошибка: ", "Ошибка импорта: "), so the page's would
// often stand twice.

const GENERIC = "Ошибка: ";

/** `prefix` before the error's text, unless the text begins with that prefix already, or the
 * prefix is the bare "Ошибка: " and the text names itself an error («Ошибка …») already. A text
 * behind the bare "Ошибка: " takes the page's prefix in its place. */
export function withErrorPrefix(prefix: string, text: string): string {
  if (text.startsWith(prefix)) return text;
  if (prefix === GENERIC && text.startsWith("Ошибка")) return text;
  if (text.startsWith(GENERIC)) return prefix + text.slice(GENERIC.length);
  return prefix + text;
}

/** The failure's text as the command gave it. */
export const errorText = (failure: unknown): string => (failure instanceof Error ? failure.message : String(failure));
