// The master switch and the limits of automatic sending, edited on a copy that is saved whole.
import { createSignal, onCleanup, Show } from "solid-js";
import { save_response_settings } from "../../../api/commands";
import { errorText } from "../../../shared/errorPrefix";
import { clampInt } from "./clamp";
import { CAP_RANGE, DELAY_RANGE, settingsChanged, type ResponseSettings } from "./records";
import styles from "./ResponseTemplatesTab.module.css";

const SAVED_BADGE_MS = 1500;

type Badge = { ok: true } | { ok: false; error: string } | null;

export default function SettingsBlock(props: { saved: ResponseSettings; onSaved: (settings: ResponseSettings) => void }) {
  // The copy is taken once; a save that succeeds replaces it with the sent record.
  const [edited, setEdited] = createSignal<ResponseSettings>({ ...props.saved });
  const [saving, setSaving] = createSignal(false);
  const [badge, setBadge] = createSignal<Badge>(null);
  let badgeTimer: ReturnType<typeof setTimeout> | undefined;
  onCleanup(() => clearTimeout(badgeTimer));

  const edit = (change: Partial<ResponseSettings>) => setEdited((current) => ({ ...current, ...change }));
  const switchChanged = () => edited().auto_send_enabled !== props.saved.auto_send_enabled;

  const save = async () => {
    const record = { ...edited(), updated_at: new Date().toISOString() };
    setSaving(true);
    try {
      await save_response_settings({ ...record });
      setEdited(record);
      props.onSaved(record);
      setBadge({ ok: true });
      clearTimeout(badgeTimer);
      badgeTimer = setTimeout(() => setBadge(null), SAVED_BADGE_MS);
    } catch (failure) {
      clearTimeout(badgeTimer);
      setBadge({ ok: false, error: errorText(failure) });
    } finally {
      setSaving(false);
    }
  };

  const toggle = (title: string, checked: () => boolean, set: (on: boolean) => void, description: string) => (
    <label class={styles.toggleRow}>
      <input type="checkbox" checked={checked()} onChange={(event) => set(event.currentTarget.checked)} />
      <span class={styles.toggleBody}>
        <span class={styles.toggleTitle}>{title}</span>
        <span class={styles.toggleDesc}>{description}</span>
      </span>
    </label>
  );

  return (
    <section class={styles.section}>
      <h3 class={styles.sectionTitle}>⚙️ Главный переключатель + лимиты</h3>
      <div class={styles.settingsGrid}>
        <label class={styles.toggleRow}>
          <input
            type="checkbox"
            checked={edited().auto_send_enabled}
            onChange={(event) => edit({ auto_send_enabled: event.currentTarget.checked })}
          />
          <span class={styles.toggleBody}>
            <span class={styles.toggleTitle}>
              {edited().auto_send_enabled ? "🟢" : "🔴"} Master switch — автоматическая отправка ответов
            </span>
            <span class={styles.toggleDesc}>
              Выключен — движок работает в режиме предложений: пишет черновики в журнал и ничего не ставит в очередь отправки.
              Включён — правила с действием «Авто-отправка» создают записи очереди со scheduled_at = сейчас + задержка (
              {edited().auto_send_delay_minutes} мин), и фоновый отправщик публикует их в WB.
            </span>
            <Show when={switchChanged()}>
              <Show
                when={edited().auto_send_enabled}
                fallback={<span class={styles.toggleInfo}>ℹ️ Включается режим «только предложение» — реальная отправка остановится.</span>}
              >
                <span class={styles.toggleWarn}>
                  ⚠️ Включается автоматическая отправка. Перепроверьте шаблоны и правила перед сохранением.
                </span>
              </Show>
            </Show>
          </span>
        </label>
        <label class={styles.fieldRow}>
          <span class={styles.fieldLabel}>
            Задержка перед отправкой (мин) <span class={styles.fieldHint}>1-60</span>
          </span>
          <input
            type="number"
            min={DELAY_RANGE.min}
            max={DELAY_RANGE.max}
            class={styles.fieldInput}
            value={edited().auto_send_delay_minutes}
            onInput={(event) => {
              const minutes = clampInt(event.currentTarget.value, DELAY_RANGE.min, DELAY_RANGE.max, DELAY_RANGE.fallback);
              edit({ auto_send_delay_minutes: minutes });
              event.currentTarget.value = String(minutes);
            }}
          />
        </label>
        <label class={styles.fieldRow}>
          <span class={styles.fieldLabel}>
            Дневной лимит отправок <span class={styles.fieldHint}>1-200</span>
          </span>
          <input
            type="number"
            min={CAP_RANGE.min}
            max={CAP_RANGE.max}
            class={styles.fieldInput}
            value={edited().daily_auto_send_cap}
            onInput={(event) => {
              const cap = clampInt(event.currentTarget.value, CAP_RANGE.min, CAP_RANGE.max, CAP_RANGE.fallback);
              edit({ daily_auto_send_cap: cap });
              event.currentTarget.value = String(cap);
            }}
          />
          <span class={styles.fieldDesc}>
            Сегодня отправлено: <b>{props.saved.daily_count_today}</b>
            <Show when={props.saved.daily_count_date}>
              {(date) => <span class={styles.fieldDescDate}> / reset в {date()}</span>}
            </Show>
          </span>
        </label>
        {toggle(
          "🚀 Catch-up mode (200/день первые 7 дней)",
          () => edited().catch_up_mode,
          (on) => edit({ catch_up_mode: on }),
          "Для первого запуска автоответов, когда накопился долг неотвеченных отзывов. Выключается сам через 7 дней.",
        )}
        {toggle(
          "🎲 Случайный выбор варианта в группе",
          () => edited().template_variability_random,
          (on) => edit({ template_variability_random: on }),
          "Выключите, если хотите всегда использовать первый активный вариант — удобно для тестирования. По умолчанию — случайный выбор, чтобы покупатели не получали одинаковых ответов.",
        )}
      </div>
      <div class={styles.actionRow}>
        <button
          type="button"
          class={styles.primaryBtn}
          disabled={saving() || !settingsChanged(props.saved, edited())}
          onClick={() => void save()}
        >
          {saving() ? "Сохранение…" : "💾 Сохранить"}
        </button>
        <Show when={badge()}>
          {(shown) => {
            const current = shown();
            return current.ok ? (
              <span class={styles.savedBadgeOk}>✓ Сохранено</span>
            ) : (
              <span class={styles.savedBadgeErr}>Ошибка: {current.error}</span>
            );
          }}
        </Show>
      </div>
    </section>
  );
}
