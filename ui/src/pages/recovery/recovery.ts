// What the recovery page says about a failed start and about each snapshot.
import { formatFileSize } from "../../shared/format";
import type { SnapshotEntry } from "../../shared/snapshotEntry";

export interface RecoveryReason {
  kind: string;
  message: string;
  version?: number | null;
}

export interface RecoveryRecord {
  failed_step: string;
  reason: RecoveryReason;
}

export function reasonTitle(reason: RecoveryReason): string {
  switch (reason.kind) {
    case "integrity_failed":
      return "Повреждение базы данных";
    case "migration_failed":
      return "Ошибка миграции схемы";
    case "db_open_failed":
      return "Не удалось открыть файл БД";
    case "safe_migrate_failed":
      return "Сбой защитного цикла миграции";
    default:
      return reason.kind;
  }
}

export function reasonExplanation(reason: RecoveryReason): string {
  switch (reason.kind) {
    case "integrity_failed":
      return `PRAGMA integrity_check сообщил о проблемах: ${reason.message}. Файл primary.db либо повреждён физически, либо логически нарушен (чаще всего после прерванной миграции или отключения питания во время записи).`;
    case "migration_failed": {
      const version = reason.version === null || reason.version === undefined ? "" : ` v${reason.version}`;
      return `Миграция${version} не смогла завершиться: ${reason.message}. Основная БД не тронута — до применения шла dry-run проверка.`;
    }
    case "db_open_failed":
      return `SQLite не смог открыть файл: ${reason.message}. Возможно файл заблокирован другим процессом или физически повреждён.`;
    case "safe_migrate_failed":
      return `Защитный цикл safe_migrate вернул ошибку: ${reason.message}. Детали — в startup.jsonl.`;
    default:
      return reason.message;
  }
}

const createdFormat = new Intl.DateTimeFormat("ru-RU", {
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
  hour: "2-digit",
  minute: "2-digit",
});

/** Day.month.year, hour:minute; a text that cannot be formatted comes back unchanged. */
export function formatCreatedAt(text: string): string {
  try {
    return createdFormat.format(new Date(text));
  } catch {
    return text;
  }
}

export function snapshotMeta(snapshot: SnapshotEntry): string {
  return (
    `schema v${snapshot.schema_version} · ${formatCreatedAt(snapshot.created_at)} · ` +
    `${formatFileSize(snapshot.compressed_bytes)} (исходный ${formatFileSize(snapshot.size_bytes)}) · app ${snapshot.app_version}`
  );
}

export const restoreQuestion = (id: string): string =>
  `Восстановить БД из snapshot ${id}?\n\n` +
  "Текущий primary.db будет перемещён в data/primary_pre_restore_<ts>.db (для forensics, не удаляется автоматически).\n\n" +
  "После восстановления потребуется перезапустить приложение.";
