// The decision log: the last 200 decisions of the rules and the user, newest first.
import { For, Show } from "solid-js";
import { formatRelativeTime } from "../../../shared/format";
import { truncateText } from "./clamp";
import { auditAction, type AuditEntry } from "./records";
import styles from "./ResponseTemplatesTab.module.css";

export default function AuditLog(props: { entries: AuditEntry[]; onReload: () => void }) {
  return (
    <section class={styles.section}>
      <div class={styles.sectionHeader}>
        <h3 class={styles.sectionTitle}>📜 Журнал решений (последние 200)</h3>
        <button type="button" class={styles.secondaryBtn} onClick={() => props.onReload()}>
          🔄 Обновить
        </button>
      </div>
      <Show
        when={props.entries.length > 0}
        fallback={<div class={styles.emptyState}>Журнал пуст. Записи появятся после первой синхронизации репутации.</div>}
      >
        <table class={styles.auditTable}>
          <thead>
            <tr class={styles.auditHeaderRow}>
              <th>Время</th>
              <th>Действие</th>
              <th>Review</th>
              <th>Текст</th>
            </tr>
          </thead>
          <tbody>
            <For each={props.entries}>
              {(entry) => {
                const action = auditAction(entry.action);
                return (
                  <tr class={styles.auditRow}>
                    <td class={styles.auditTime}>{formatRelativeTime(entry.created_at)}</td>
                    <td>
                      <span class={`${styles.actionBadge} ${action.kind ? styles[action.kind] : ""}`}>{action.label}</span>
                      <Show when={entry.actor === "user"}>
                        {" "}
                        <span class={styles.actorBadge}>user</span>
                      </Show>
                    </td>
                    <td class={styles.auditReview}>{truncateText(entry.review_id, 12)}</td>
                    <td class={styles.auditText}>{entry.final_text ? truncateText(entry.final_text, 120) : "—"}</td>
                  </tr>
                );
              }}
            </For>
          </tbody>
        </table>
      </Show>
    </section>
  );
}
