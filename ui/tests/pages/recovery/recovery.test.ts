// What the recovery page says about a failed start and about each snapshot.
import { describe, expect, it } from "vitest";
import { reasonExplanation, reasonTitle, snapshotMeta } from "../../../src/pages/recovery/recovery";
import { snapshot } from "./fixtures";

describe("what the page says about the failure", () => {
  it.each([
    ["migration_failed", null, "Ошибка миграции схемы", "Миграция не смогла завершиться: m."],
    ["migration_failed", 12, "Ошибка миграции схемы", "Миграция v12 не смогла завершиться: m."],
    ["integrity_failed", undefined, "Повреждение базы данных", "PRAGMA integrity_check сообщил о проблемах: m."],
    ["db_open_failed", undefined, "Не удалось открыть файл БД", "SQLite не смог открыть файл: m."],
    ["safe_migrate_failed", undefined, "Сбой защитного цикла миграции", "Защитный цикл safe_migrate вернул ошибку: m."],
  ])("%s (version %s)", (kind, version, title, beginning) => {
    const reason = { kind, message: "m", version };
    expect(reasonTitle(reason)).toBe(title);
    expect(reasonExplanation(reason).startsWith(beginning)).toBe(true);
  });

  it("describes a snapshot in one line", () => {
    const created = new Intl.DateTimeFormat("ru-RU", {
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
    }).format(new Date("2025-02-03T04:05:00Z"));
    expect(snapshotMeta(snapshot())).toBe(`schema v13 · ${created} · 1,5 KB (исходный 2,0 MB) · app 0.1.0`);
    expect(snapshotMeta({ ...snapshot(), created_at: "когда-то" })).toContain(" · когда-то · ");
  });
});
