// The supply-slots tab: a notice of what the section will do; it has no behaviour yet.
import { For } from "solid-js";
import styles from "./SupplySlotsTab.module.css";

const NBSP = "\u00a0";

const PLANNED = [
  `Правила-watcher'ы: «склад${NBSP}X, не${NBSP}дороже Y${NBSP}₽, до${NBSP}Z${NBSP}даты» — система мониторит 24/7`,
  "Telegram-уведомления при появлении подходящего слота",
  "Авто-бронь с подтверждением или без (premium-tier)",
  "Audit-журнал всех попыток с outcome (slot_taken / coef_changed / api_error)",
];

export default function SupplySlotsTab() {
  return (
    <div class={styles.stubContainer}>
      <div class={styles.stubIcon} aria-hidden="true">
        📦
      </div>
      <h2 class={styles.stubTitle}>
        Слоты на поставку <span class={styles.stubBadge}>Скоро</span>
      </h2>
      <p class={styles.stubDescription}>
        WB открывает слоты на поставку для отдельных складов на короткое время. Этот раздел автоматизирует их отслеживание и
        бронирование подходящего слота — без ручной проверки кабинета продавца каждые 15 минут.
      </p>
      <ul class={styles.stubFeatures}>
        <For each={PLANNED}>
          {(feature) => (
            <li>
              <span class={styles.stubFeatureIcon}>•</span>
              {feature}
            </li>
          )}
        </For>
      </ul>
    </div>
  );
}
