// Desktop notifications for critical alerts: the switch the alert listener reads, the system's
// permission, a test notification, and two stored money thresholds.
import { createSignal, onCleanup, onMount, Show } from "solid-js";
import { get_constants, save_constant } from "../../api/commands";
import { isPermissionGranted, requestPermission, sendNotification } from "../../api/notifications";
import type { Constant } from "./ConstantsTab";
import { errorText } from "../../shared/errorPrefix";
import styles from "./SettingsPage.module.css";

const PUSH_KEY = "notif.os_push_enabled";
const PUSH = { key: PUSH_KEY, unit: "bool", description: "Отправлять системные push-уведомления при критичных алертах" };
const WARNING = { key: "notif.warning_threshold_rub", unit: "₽", description: "Порог суммы для алерта severity=warning (на 1 событие)" };
const CRITICAL = { key: "notif.critical_threshold_rub", unit: "₽", description: "Порог суммы для алерта severity=critical (на 1 событие)" };
const MESSAGE_MS = 3000;

const integerOrZero = (text: string) => {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? 0 : value;
};

export default function NotificationsTab() {
  const [enabled, setEnabled] = createSignal(true);
  const [warning, setWarning] = createSignal("100");
  const [critical, setCritical] = createSignal("500");
  const [permission, setPermission] = createSignal("неизвестно");
  const [saveMessage, setSaveMessage] = createSignal("");
  const [testMessage, setTestMessage] = createSignal("");
  let messageTimer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(messageTimer));

  /** A success clears itself after three seconds; a failure stays. */
  const showSaveMessage = (text: string, clears: boolean) => {
    clearTimeout(messageTimer);
    setSaveMessage(text);
    if (clears) messageTimer = setTimeout(() => setSaveMessage(""), MESSAGE_MS);
  };

  const loadConstants = async () => {
    try {
      const stored = new Map((await get_constants<Constant[]>()).map((row) => [row.key, row.value]));
      setEnabled(stored.get(PUSH_KEY) !== 0);
      if (stored.has(WARNING.key)) setWarning(String(stored.get(WARNING.key)));
      if (stored.has(CRITICAL.key)) setCritical(String(stored.get(CRITICAL.key)));
    } catch (failure) {
      console.error("[NotificationsTab] get_constants failed:", failure);
    }
  };

  const checkPermission = async () => {
    try {
      setPermission((await isPermissionGranted()) ? "разрешены" : "не запрошены");
    } catch {
      setPermission("ошибка");
    }
  };

  const askPermission = async () => {
    try {
      setPermission((await requestPermission()) === "granted" ? "разрешены" : "отклонены");
    } catch {
      setPermission("ошибка");
    }
  };

  onMount(() => {
    void loadConstants();
    void checkPermission();
  });

  const toggle = async (on: boolean) => {
    setEnabled(on);
    try {
      await save_constant({ ...PUSH, value: on ? 1 : 0 });
      showSaveMessage(on ? "✓ Системные уведомления включены" : "✓ Системные уведомления выключены", true);
    } catch {
      showSaveMessage("❌ Ошибка сохранения", false);
    }
  };

  const saveThresholds = async () => {
    try {
      await save_constant({ ...WARNING, value: integerOrZero(warning()) });
      await save_constant({ ...CRITICAL, value: integerOrZero(critical()) });
      showSaveMessage("✓ Пороги сохранены", true);
    } catch {
      showSaveMessage("❌ Ошибка сохранения", false);
    }
  };

  const test = async () => {
    setTestMessage("");
    try {
      const granted = (await isPermissionGranted()) || (await requestPermission()) === "granted";
      if (!granted) {
        setTestMessage("❌ ОС отклонила запрос разрешения. Проверьте системные настройки уведомлений.");
        return;
      }
      await sendNotification({
        title: "🚨 Тест: критичное событие",
        body: "Это тестовое уведомление. Так будет выглядеть алерт когда придёт реальный штраф или антифрод.",
      });
      setTestMessage("✓ Уведомление отправлено. Проверьте системный центр уведомлений.");
      void checkPermission();
    } catch (failure) {
      setTestMessage(`❌ ${errorText(failure)}`);
    }
  };

  return (
    <>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Уведомления</h2>
        <p class={styles.sectionDesc}>Настройка системных уведомлений о новых критичных алертах раздела штрафов.</p>
        <div class={styles.infoBox}>
          📖 <b>Что это такое?</b> Когда после синхронизации находится новый штраф уровня <code>critical</code> (по умолчанию от 500 ₽
          за одно событие или антифрод-неделя на сумму от 100 000 ₽), операционная система показывает всплывающее уведомление —
          открыто окно приложения или нет. Тот же механизм позже будет сообщать об отзывах на 1★ и резком падении рейтинга, без
          изменений на этой странице.
        </div>
      </section>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Системные уведомления (OS push)</h2>
        <label class={styles.checkboxLabel}>
          <input type="checkbox" checked={enabled()} onChange={(event) => void toggle(event.currentTarget.checked)} />
          <span>
            <b>Включить системные push</b> при критичных алертах
          </span>
        </label>
        <p class={styles.sectionDesc}>По умолчанию включено. Срабатывает на severity=critical после успешной синхронизации.</p>
        <div class={styles.infoBox}>
          Разрешения ОС: <b>{permission()}</b>
          <div class={styles.actions}>
            <button type="button" class={styles.btnSecondary} onClick={() => void checkPermission()}>
              🔄 Проверить
            </button>
            <Show when={permission() !== "разрешены"}>
              <button type="button" class={styles.btnSecondary} onClick={() => void askPermission()}>
                Запросить разрешение
              </button>
            </Show>
            <button type="button" class={styles.btnSecondary} onClick={() => void test()}>
              📨 Тестовое уведомление
            </button>
          </div>
        </div>
        <Show when={testMessage()}>
          <p>{testMessage()}</p>
        </Show>
      </section>
      <section class={styles.section}>
        <h2 class={styles.sectionTitle}>Пороги уровней</h2>
        <p class={styles.sectionDesc}>
          События выше порога критичности → запушатся в ОС (если включено выше). Между порогами warning и critical → видны в Алертах с
          жёлтым акцентом. Ниже warning → информационные.
        </p>
        <div class={styles.warningBox}>
          Сейчас нативная часть применяет фиксированные пороги: warning — 100 ₽, critical — 500 ₽. Значения, сохранённые здесь,
          записываются, но пока не читаются.
        </div>
        <div class={styles.formRow}>
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Порог warning, ₽:</span>
            <input type="number" min="0" step="50" class={styles.inputSmall} value={warning()} onInput={(event) => setWarning(event.currentTarget.value)} />
          </label>
          <label class={styles.formGroup}>
            <span class={styles.formLabel}>Порог critical, ₽:</span>
            <input type="number" min="0" step="100" class={styles.inputSmall} value={critical()} onInput={(event) => setCritical(event.currentTarget.value)} />
          </label>
          <button type="button" class={styles.btnPrimary} onClick={() => void saveThresholds()}>
            💾 Сохранить пороги
          </button>
        </div>
      </section>
      <Show when={saveMessage()}>
        <p>{saveMessage()}</p>
      </Show>
    </>
  );
}
