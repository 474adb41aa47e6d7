// The anti-fraud table's weeks in detail.
import { describe, expect, it } from "vitest";
import { antifraudModel } from "../../../../../src/pages/monitoring/compliance/tables/antifraud";
import { antifraudOrder } from "../records";

const NBSP = "\u00a0";

describe("anti-fraud weeks", () => {
  const week = (dateFrom: string, dateTo: string, sums: number[]) =>
    sums.map((sum, index) => antifraudOrder({ nm_id: index + 1, sum, date_from: dateFrom, date_to: dateTo }));

  it("details a critical week and lists 20 of its 25 orders", () => {
    const detail = antifraudModel(week("2025-03-10", "2025-03-16", Array(25).fill(4_000))).rows[0].detail();
    expect(detail).toMatchObject({ kind: "antifraud", nm_id: 0, date: "2025-03-16", photo_urls: [] });
    expect(detail.title).toBe(`АНТИФРОД: удержание ~30${NBSP}000 ₽ за неделю 10.03.2025…16.03.2025`);
    expect(detail.rows.slice(0, 5)).toEqual([
      ["Период", "10.03.2025 — 16.03.2025"],
      ["Подозрительных заказов", "25"],
      ["Общая сумма заказов", `100${NBSP}000 ₽`],
      ["Расчётное удержание", `~30${NBSP}000 ₽ (30%)`],
      ["Статус", "🚨 КРИТИЧНО: порог превышен — будет удержание"],
    ]);
    const orders = detail.rows.slice(5);
    expect(orders).toHaveLength(21);
    expect(orders[0]).toEqual(["└ nm_id 1", `4${NBSP}000 ₽`]);
    expect(orders[20]).toEqual(["…", "(ещё 5 заказов)"]);
  });

  it("details a week below the threshold without a withholding", () => {
    const detail = antifraudModel(week("2025-03-10", "2025-03-16", [20_000, 30_000])).rows[0].detail();
    expect(detail.title).toBe("Антифрод: 2 подозрительных заказа за 10.03.2025…16.03.2025");
    expect(detail.rows.slice(3, 5)).toEqual([
      ["Расчётное удержание", "0 ₽ (порог 100 000 ₽ не превышен)"],
      ["Статус", "⚠️ Внимание: близко к порогу 100 000 ₽"],
    ]);
    expect(detail.rows).toHaveLength(7);
  });
});
