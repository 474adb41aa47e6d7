// The supply plan's messages.
import { describe, expect, it } from "vitest";
import { officeSyncMessage, stockoutMessage } from "../../../../src/pages/logistics/plan/actions";

describe("supply plan messages", () => {
  const sync = { skus_total: 10, skus_synced: 3, skus_failed: 2, rows_inserted: 40, cancelled: true, duration_ms: 42_300 };
  it.each([
    [sync, "⛔ Прервано после 3/10 SKU (42 сек). Предыдущий снапшот остался в силе."],
    [{ ...sync, cancelled: false }, "⚠️ Синк завершён: 40 строк за 42 сек, 2 SKU с ошибкой."],
    [{ ...sync, cancelled: false, skus_failed: 0 }, "✓ Синк завершён: 40 строк по 3 SKU за 42 сек."],
  ])("office sync %j", (result, text) => expect(officeSyncMessage(result)).toBe(text));
  it("passes on the warning of a check without stock data", () =>
    expect(stockoutMessage({ notifications_created: 0, notifications_critical_created: 0, burn_rates_total: 0, warnings: ["Нет остатков"] })).toBe("ℹ️ Нет остатков"));
});
