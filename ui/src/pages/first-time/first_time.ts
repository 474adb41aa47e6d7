// What the first-run wizard says about a folder's issues and a failed finish.
export interface PathIssue {
  kind: string;
  path?: string;
  provider?: string;
}

export interface PathValidation {
  errors: PathIssue[];
  warnings: PathIssue[];
}

export interface RelocationResult {
  relocated: boolean;
  restart_required: boolean;
  new_path: string;
}

/** An issue of a kind this build does not know gives an empty line. */
export function issueText(issue: PathIssue): string {
  switch (issue.kind) {
    case "not_writable":
      return `Нет прав на запись: ${issue.path ?? ""}`;
    case "cloud_folder":
      return `Папка находится внутри облачного синхрониста (${issue.provider ?? ""}). Одновременная синхронизация облака повредит базу данных. Выберите локальную папку (например, на Рабочем столе).`;
    case "network_drive":
      return "Путь на сетевом диске. SQLite на SMB работает нестабильно — возможны ошибки при высокой нагрузке.";
    case "non_empty":
      return "В папке уже есть файлы, не относящиеся к Quillon. Они не будут удалены, но создание Vault может смешаться с вашими данными.";
    default:
      return "";
  }
}

/** The native failures of an import that the user can act on get a Russian explanation. */
export function finishFailureText(text: string): string {
  if (text.startsWith("Schema version mismatch: DB has v")) {
    return "Архив был сделан более новой версией Quillon — обновите приложение и попробуйте снова.";
  }
  if (text.includes("is newer than what this build understands")) return "Формат архива слишком новый — обновите приложение.";
  if (text.includes("sha256 mismatch") || text.startsWith("Integrity check failed: ")) {
    return "Архив повреждён (не совпадает контрольная сумма). Попробуйте другой ZIP или создайте новый Export.";
  }
  if (text.startsWith("Archive manifest is malformed or missing: ")) {
    return "В архиве нет корректного manifest.json — это не ZIP от Quillon. Проверьте файл.";
  }
  return text;
}
