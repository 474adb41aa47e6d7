// What the first-run wizard says about a folder's issues.
import { describe, expect, it } from "vitest";
import { issueText } from "../../../src/pages/first-time/first_time";

const CLOUD_TEXT =
  "Папка находится внутри облачного синхрониста (OneDrive). Одновременная синхронизация облака повредит базу данных. Выберите локальную папку (например, на Рабочем столе).";

describe("texts", () => {
  it.each([
    [{ kind: "not_writable", path: "/ro" }, "Нет прав на запись: /ro"],
    [{ kind: "cloud_folder", provider: "OneDrive" }, CLOUD_TEXT],
    [{ kind: "network_drive" }, "Путь на сетевом диске. SQLite на SMB работает нестабильно — возможны ошибки при высокой нагрузке."],
    [{ kind: "something_else" }, ""],
  ])("issue %j", (issue, text) => expect(issueText(issue)).toBe(text));
});
