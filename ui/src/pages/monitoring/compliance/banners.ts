// The banners of the compliance synchronisation: running, failed, done, done with warnings.
import { countRu } from "../../../shared/plural";
import { bold, plain, type Span } from "./spans";
import type { ComplianceSyncResult } from "./records";
import { formatDecimal } from "../../../shared/format";

const NOTIFICATIONS = ["нотификация", "нотификации", "нотификаций"] as const;

export type BannerKind = "sync" | "error" | "success" | "warning";

export interface Banner {
  kind: BannerKind;
  spans: Span[];
}

export interface SyncState {
  syncing: boolean;
  result: ComplianceSyncResult | null;
  error: string | null;
}

const RUNNING_NOTE =
  " — займёт ~5-6 минут из-за rate-limit WB API (1 запрос/мин per endpoint). Прогресс — в логе синхронизации (вкладка «Синхронизация»). Можно закрыть эту страницу и вернуться позже.";

export function syncBanners(state: SyncState): Banner[] {
  const banners: Banner[] = [];
  if (state.syncing) banners.push({ kind: "sync", spans: [plain("⏳ "), bold("Синхронизация идёт"), plain(RUNNING_NOTE)] });
  if (state.error !== null) banners.push({ kind: "error", spans: [plain(`❌ Ошибка синхронизации: ${state.error}`)] });
  const result = state.result;
  if (result !== null) banners.push(resultBanner(result));
  return banners;
}

function resultBanner(result: ComplianceSyncResult): Banner {
  const warnings = result.warnings?.length ?? 0;
  if (warnings > 0) {
    return { kind: "warning", spans: [plain(`⚠️ Синхронизация завершена с ${countRu(warnings, "предупреждением", "предупреждениями", "предупреждениями")}. Подробности — в логе.`)] };
  }
  const seconds = formatDecimal(result.elapsed_ms / 1000, 1);
  return {
    kind: "success",
    spans: [plain(`✅ Синхронизация завершена за ${seconds}с. ${countRu(result.notifications_created, ...NOTIFICATIONS)} создано.`)],
  };
}
