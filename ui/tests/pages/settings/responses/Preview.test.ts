// How a sample review reads in the preview's list.
import { describe, expect, it } from "vitest";
import { sampleLabel } from "../../../../src/pages/settings/responses/Preview";

describe("texts", () => {
  it.each([
    [{ id: "a", rating: 5, user_name: "мария", text: "Очень понравилось платье, сидит идеально по фигуре" }, "5★ Мария · Очень понравилось платье, сидит идеальн…"],
    [{ id: "b", rating: 2, user_name: null, text: "", cons: "Маломерит" }, "2★ — · Маломерит"],
    [{ id: "c", rating: 4, user_name: "ivan", text: null, cons: null }, "4★ Ivan · (без текста)"],
  ])("a sample review reads %j", (review, label) => expect(sampleLabel(review)).toBe(label));
});
