// What the first-run wizard says about a folder's issues and a failed finish.
import { describe, expect, it } from "vitest";
import { finishFailureText, issueText } from "../../../src/pages/first-time/first_time";

const CLOUD_TEXT =
  "Папка находится внутри облачного синхрониста (OneDrive). Одновременная синхронизация облака повредит базу данных. Выберите локальную папку (например, на Рабочем столе).";

describe("texts", () => {
  it.each([
    [{ kind: "not_writable", path: "/ro" }, "Нет прав на запись: /ro"],
    [{ kind: "cloud_folder", provider: "OneDrive" }, CLOUD_TEXT],
    [{ kind: "network_drive" }, "Путь на сетевом диске. SQLite на SMB работает нестабильно — возможны ошибки при высокой нагрузке."],
    [{ kind: "something_else" }, ""],
  ])("issue %j", (issue, text) => expect(issueText(issue)).toBe(text));

  const DAMAGED = "Архив повреждён (не совпадает контрольная сумма). Попробуйте другой ZIP или создайте новый Export.";
  it.each([
    ["Archive manifest is malformed or missing: x", "В архиве нет корректного manifest.json — это не ZIP от Quillon. Проверьте файл."],
    [
      "Schema version mismatch: DB has v14, app supports up to v13",
      "Архив был сделан более новой версией Quillon — обновите приложение и попробуйте снова.",
    ],
    ["x is newer than what this build understands", "Формат архива слишком новый — обновите приложение."],
    ["sha256 mismatch", DAMAGED],
    ["Integrity check failed: x", DAMAGED],
    ["Vault id mismatch: archive was exported from vault a, current vault is b", "Vault id mismatch: archive was exported from vault a, current vault is b"],
  ])("failure %j", (native, shown) => expect(finishFailureText(native)).toBe(shown));
});
