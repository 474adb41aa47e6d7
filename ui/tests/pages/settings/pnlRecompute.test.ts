// Each "pnl_recompute" event read into the cost-price tab's line about the profit recompute.
import { describe, expect, it } from "vitest";
import { recomputeLine } from "../../../src/pages/settings/pnlRecompute";
import { notice } from "./support";

describe("recomputeLine", () => {
  it.each([
    ["a request", notice({ state: "running" }), "progress", "⏳ Пересчитываем прибыль с новой себестоимостью…"],
    ["a span of days", notice({ date_from: "2024-05-13", date_to: "2024-05-14" }), "success", "✅ Прибыль пересчитана за 13.05.2024 — 14.05.2024: цифры обновлены"],
    ["one day", notice({ date_from: "2024-05-14", date_to: "2024-05-14" }), "success", "✅ Прибыль пересчитана за 14.05.2024: цифры обновлены"],
    ["no stored day", notice({}), "success", "✅ Цифры не изменились: продаж с этих дат в финансовых отчётах ещё нет"],
    ["a failure", notice({ state: "failed", error: "database is locked" }), "error", "Не удалось пересчитать прибыль: database is locked"],
  ])("%s", (_name, given, kind, text) => expect(recomputeLine(given)).toEqual({ kind, text }));
});
