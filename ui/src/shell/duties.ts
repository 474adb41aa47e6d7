// The layout's background duties for the life of the window: the reminder and unread counters,
// desktop notifications for the critical-alert events, the start-up cash-gap check, the
// reputation poll and the reactions to a token change and to a wipe of the cabinet (which forgets
// the old cabinet's counters, last run and live view). Every failure here is silent for the user;
// only the console records it.
import { createSignal, onCleanup } from "solid-js";
import {
  cash_bridge_check_alerts,
  get_chart_events,
  get_constants,
  get_reputation_polling_flag,
  notifications_unread_count,
  sync_reputation_now,
} from "../api/commands";
import {
  EVENTS_CHANGED,
  onCashGapCriticalAlertsCreated,
  onComplianceCriticalAlertsCreated,
  onLocalizationCriticalAlertsCreated,
  onReputationCriticalAlertsCreated,
  onCabinetWiped,
  onTokenChanged,
  type CriticalAlertsCreated,
} from "../api/events";
import { isPermissionGranted, requestPermission, sendNotification } from "../api/notifications";
import type { Unsubscribe } from "../api/client";
import { utcToday } from "../shared/dates";
import { countRu } from "../shared/plural";
import { resetRealtime } from "../stores/realtime";
import { forgetCabinetRun, SyncStore } from "../stores/sync";

export const COUNT_INTERVAL_MS = 60_000;
export const FIRST_REPUTATION_POLL_MS = 30_000;
export const REPUTATION_POLL_INTERVAL_MS = 300_000;

export type AlertKind = "compliance" | "reputation" | "logistics" | "cashbridge";

interface ChartEventRow {
  status: string;
  planned_date: string | null;
}

interface ConstantRow {
  key: string;
  value: number;
}

/** Planned or running chart events whose planned date has come. */
export function countActiveReminders(events: ChartEventRow[], today: string): number {
  return events.filter(
    (event) =>
      (event.status === "planned" || event.status === "in_progress") &&
      !!event.planned_date &&
      event.planned_date <= today,
  ).length;
}

const CRITICAL_EVENTS = ["критичное событие", "критичных события", "критичных событий"] as const;

/** Title and body of the desktop notification of one critical-alert event. */
export function alertNotification(kind: AlertKind, count: number): { title: string; body: string } {
  const one = count === 1;
  switch (kind) {
    case "compliance":
      return one
        ? {
            title: "🚨 Критичное событие WB",
            body: "Получен 1 алерт уровня критичный. Откройте раздел Мониторинг для деталей.",
          }
        : {
            title: `🚨 ${countRu(count, ...CRITICAL_EVENTS)} WB`,
            body: `Получено ${countRu(count, "алерт", "алерта", "алертов")} уровня критичный. Откройте раздел Мониторинг для деталей.`,
          };
    case "reputation":
      return one
        ? {
            title: "🚨 Новый 1★ отзыв",
            body: "Получен 1 критичный отзыв. Реагируйте быстро для защиты карточки в выдаче.",
          }
        : {
            title: `🚨 ${countRu(count, "новый 1★ отзыв", "новых 1★ отзыва", "новых 1★ отзывов")}`,
            body: `Получено ${countRu(count, "критичный отзыв", "критичных отзыва", "критичных отзывов")}. Реагируйте быстро для защиты карточек.`,
          };
    case "logistics":
      return one
        ? {
            title: "🚚 ИЛ критичный — наценка на логистику",
            body: "Индекс локализации превысил критический порог. Распределите остатки по складам в регионах активного спроса.",
          }
        : {
            title: `🚚 ${countRu(count, ...CRITICAL_EVENTS)} логистики`,
            body: `Получено ${countRu(count, ...CRITICAL_EVENTS)} по ИЛ/ИРП. Откройте раздел Логистика для деталей.`,
          };
    case "cashbridge":
      return {
        title: "💰 Прогноз кассового разрыва",
        body: "Остаток денег по прогнозу опускается ниже буфера. Откройте Финансы → Кассовый мост и выберите рычаг, пока есть время.",
      };
  }
}

type Subscribe = (handler: (payload: CriticalAlertsCreated) => void) => Promise<Unsubscribe>;

// In the order the subscriptions are made.
const CRITICAL_ALERT_EVENTS: [string, AlertKind, Subscribe][] = [
  ["compliance_critical_alerts_created", "compliance", onComplianceCriticalAlertsCreated],
  ["reputation_critical_alerts_created", "reputation", onReputationCriticalAlertsCreated],
  ["localization_critical_alerts_created", "logistics", onLocalizationCriticalAlertsCreated],
  ["cash_gap_critical_alerts_created", "cashbridge", onCashGapCriticalAlertsCreated],
];

async function desktopPushEnabled(): Promise<boolean> {
  const constants = await get_constants<ConstantRow[]>();
  const setting = constants.find((constant) => constant.key === "notif.os_push_enabled");
  return !(setting && Number(setting.value) === 0);
}

async function notifyDesktop(kind: AlertKind, count: number): Promise<void> {
  if (!(await desktopPushEnabled())) return;
  // Asked again before each notification while not granted: the user may have changed their mind.
  if (!(await isPermissionGranted()) && (await requestPermission()) !== "granted") return;
  await sendNotification(alertNotification(kind, count));
}

export interface LayoutDuties {
  reminderCount: () => number;
  unreadCount: () => number;
  countReminders(): Promise<void>;
  /** Counts the unread alerts, subscribes to the native events and runs the start-up check. */
  start(): void;
}

/**
 * Creates the counters and the periodic timers at once; `start` does the rest when the layout
 * mounts. Everything stops with the owner that called this.
 */
export function useLayoutDuties(onTokenChange: () => void, onWipe: () => void = () => {}): LayoutDuties {
  const [reminderCount, setReminderCount] = createSignal(0);
  const [unreadCount, setUnreadCount] = createSignal(0);
  let reputationPollRunning = false;
  let disposed = false;
  const unsubscribes: Unsubscribe[] = [];

  const countReminders = async () => {
    try {
      const events = await get_chart_events<ChartEventRow[]>();
      setReminderCount(countActiveReminders(events, utcToday()));
    } catch {
      // The last count stays.
    }
  };

  const countUnread = async () => {
    try {
      setUnreadCount(await notifications_unread_count());
    } catch {
      // The last count stays.
    }
  };

  const onCriticalAlert = async (kind: AlertKind, payload: CriticalAlertsCreated) => {
    try {
      await notifyDesktop(kind, payload.count);
    } catch (error) {
      console.error(`OS push notification failed (${kind}):`, error);
    }
    await countUnread();
  };

  const pollReputation = async () => {
    if (reputationPollRunning || SyncStore.syncStatus === "syncing") return;
    try {
      const flag = await get_reputation_polling_flag();
      if (!flag.has_new_feedbacks && !flag.has_new_questions) return;
      reputationPollRunning = true;
      try {
        await sync_reputation_now();
      } finally {
        reputationPollRunning = false;
      }
    } catch (error) {
      console.warn("reputation poll failed (will retry in 5min):", error);
    }
  };

  const keep = (unsubscribe: Unsubscribe) => {
    if (disposed) unsubscribe();
    else unsubscribes.push(unsubscribe);
  };

  const subscribe = async (name: string, made: Promise<Unsubscribe>) => {
    try {
      keep(await made);
    } catch (error) {
      console.error(`Failed to subscribe to ${name}:`, error);
    }
  };

  const subscribeAll = async () => {
    for (const [name, kind, on] of CRITICAL_ALERT_EVENTS) {
      await subscribe(name, on((payload) => void onCriticalAlert(kind, payload)));
    }
    await subscribe(
      "token_changed",
      onTokenChanged(() => {
        onTokenChange();
        void countReminders();
      }),
    );
    await subscribe(
      "cabinet_wiped",
      onCabinetWiped(() => {
        // The wiped rows counted nothing any more; a failed recount must not bring the old figures back.
        setReminderCount(0);
        setUnreadCount(0);
        forgetCabinetRun();
        resetRealtime();
        onWipe();
        void countReminders();
        void countUnread();
      }),
    );
    if (disposed) return;
    // After the subscriptions, so that the gaps this check stores arrive as notifications.
    cash_bridge_check_alerts().catch((error) => console.error("cash_bridge_check_alerts on startup failed:", error));
  };

  const onEventsChanged = () => void countReminders();
  window.addEventListener(EVENTS_CHANGED, onEventsChanged);
  const timers = [
    setInterval(() => void countReminders(), COUNT_INTERVAL_MS),
    setInterval(() => void countUnread(), COUNT_INTERVAL_MS),
    setInterval(() => void pollReputation(), REPUTATION_POLL_INTERVAL_MS),
  ];
  const firstPoll = setTimeout(() => void pollReputation(), FIRST_REPUTATION_POLL_MS);

  onCleanup(() => {
    disposed = true;
    timers.forEach(clearInterval);
    clearTimeout(firstPoll);
    window.removeEventListener(EVENTS_CHANGED, onEventsChanged);
    unsubscribes.splice(0).forEach((unsubscribe) => unsubscribe());
  });

  return {
    reminderCount,
    unreadCount,
    countReminders,
    start: () => {
      void countUnread();
      void subscribeAll();
    },
  };
}
