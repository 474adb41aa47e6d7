// How a failed load or synchronisation of the monitoring page reads.
import { describe, expect, it } from "vitest";
import { errorText } from "../../../src/pages/monitoring/errorText";

describe("the sync banners", () => {
  it.each([
    [new Error("boom"), "boom"],
    ["Токен Wildberries не найден.", "Токен Wildberries не найден."],
    ["", "Неизвестная ошибка"],
    [undefined, "Неизвестная ошибка"],
  ])("a failure %j reads %j", (error, text) => expect(errorText(error)).toBe(text));
});
