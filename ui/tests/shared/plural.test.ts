import { describe, expect, it } from "vitest";
import { countRu, pluralRu } from "../../src/shared/plural";

describe("pluralRu and countRu", () => {
  const forms = ["товар", "товара", "товаров"] as const;
  it.each([
    [0, "товаров", "0 товаров"],
    [1, "товар", "1 товар"],
    [2, "товара", "2 товара"],
    [5, "товаров", "5 товаров"],
    [11, "товаров", "11 товаров"],
    [12, "товаров", "12 товаров"],
    [21, "товар", "21 товар"],
    [22, "товара", "22 товара"],
    [25, "товаров", "25 товаров"],
    [101, "товар", "101 товар"],
    [111, "товаров", "111 товаров"],
    [1.5, "товара", "1,5 товара"],
    [1234, "товара", "1\u00a0234 товара"],
  ])("%s → %s", (n, form, counted) => {
    expect(pluralRu(n, ...forms)).toBe(form);
    expect(countRu(n, ...forms)).toBe(counted);
  });
});
