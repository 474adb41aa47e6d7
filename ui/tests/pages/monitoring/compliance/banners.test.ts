// The banners of the penalties tab's synchronisation.
import { describe, expect, it } from "vitest";
import { syncBanners } from "../../../../src/pages/monitoring/compliance/banners";

describe("the sync banners", () => {
  const result = (fields: object = {}) => ({
    fetched: [],
    notifications_created: 4,
    notifications_critical_created: 1,
    warnings: [],
    elapsed_ms: 12_340,
    ...fields,
  });
  const line = (state: Parameters<typeof syncBanners>[0]) =>
    syncBanners(state).map((banner) => [banner.kind, banner.spans.map((span) => span.text).join("")]);

  it.each([
    [{ syncing: false, result: result(), error: null }, "success", "✅ Синхронизация завершена за 12,3с. 4 нотификации создано."],
    [{ syncing: false, result: result({ notifications_created: 1 }), error: null }, "success", "✅ Синхронизация завершена за 12,3с. 1 нотификация создано."],
    [
      { syncing: false, result: result({ warnings: ["a"] }), error: null },
      "warning",
      "⚠️ Синхронизация завершена с 1 предупреждением. Подробности — в логе.",
    ],
    [
      { syncing: false, result: result({ warnings: ["a", "b"] }), error: null },
      "warning",
      "⚠️ Синхронизация завершена с 2 предупреждениями. Подробности — в логе.",
    ],
    [{ syncing: false, result: null, error: "Ошибка загрузки профиля: нет файла" }, "error", "❌ Ошибка синхронизации: Ошибка загрузки профиля: нет файла"],
  ])("%j", (state, kind, text) => expect(line(state)).toEqual([[kind, text]]));

  it("says the run takes minutes while it runs, and nothing before", () => {
    const [banner] = syncBanners({ syncing: true, result: null, error: null });
    expect(banner.spans.filter((span) => span.bold).map((span) => span.text)).toEqual(["Синхронизация идёт"]);
    expect(banner.spans.map((span) => span.text).join("")).toMatch(/^⏳ Синхронизация идёт — займёт ~5-6 минут/);
    expect(syncBanners({ syncing: false, result: null, error: null })).toEqual([]);
  });
});
