// What the first-run wizard says about a folder's issues; a failed finish speaks through the one
// mapping of the vault's failures (shared/vaultFailure.ts).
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
