// A native error under a page's prefix carries that prefix once.
import { describe, expect, it } from "vitest";
import { withErrorPrefix } from "../../src/shared/errorPrefix";

describe("withErrorPrefix", () => {
  it.each([
    ["Ошибка: ", "disk full", "Ошибка: disk full"],
    ["Ошибка: ", "Ошибка: себестоимость не может быть отрицательной", "Ошибка: себестоимость не может быть отрицательной"],
    ["Ошибка: ", "Ошибка авторизации: нет аккаунта", "Ошибка авторизации: нет аккаунта"],
    ["Ошибка импорта: ", "Ошибка импорта: товар 2: себестоимость не может быть отрицательной", "Ошибка импорта: товар 2: себестоимость не может быть отрицательной"],
    ["Ошибка импорта: ", "Ошибка: значение не является конечным числом", "Ошибка импорта: значение не является конечным числом"],
    // A native prefix that names a step of its own stays beside the page's.
    ["Ошибка сохранения: ", "Ошибка чтения профиля", "Ошибка сохранения: Ошибка чтения профиля"],
    ["Ошибка: ", "", "Ошибка: "],
  ])("%s + %s", (prefix, text, shown) => expect(withErrorPrefix(prefix, text)).toBe(shown));
});
