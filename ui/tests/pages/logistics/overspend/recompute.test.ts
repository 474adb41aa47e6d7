// The attribution meter, the warnings it shows and the outcome of a recompute.
import { describe, expect, it } from "vitest";
import { attributionParts, recomputeOutcome, shownWarnings } from "../../../../src/pages/logistics/overspend/recompute";

describe("heat map", () => {
  it("leaves the meter empty for a report without deliveries and hides attribution warnings", () => {
    expect(attributionParts(0, 0, 0)).toEqual({ done: 0, pending: 0 });
    expect(attributionParts(8, 6, 2)).toEqual({ done: 75, pending: 25 });
    expect(shownWarnings(["5 доставок без атрибуции", "Маршрут для 3 не определён", "Мало данных"])).toEqual(["Мало данных"]);
  });

  it.each([
    [undefined, "⚠️ Materialize вернул отчёт без секции `orders_geo` — что-то пошло не так. Проверьте логи.", false],
    [
      [{ class: "orders_geo", rows_inserted: 0, blobs_read: 0, duration_ms: 5 }],
      "ℹ️ В raw cache нет сохранённых ответов `wb_orders` — нечего пересчитывать. Запустите основной sync «Синхронизация» хотя бы раз.",
      true,
    ],
  ])("recompute %j", (perClass, message, reload) => expect(recomputeOutcome(perClass)).toEqual({ message, reload }));
});
