// The connections card "Google Sheets": the spreadsheet that the export writes into (its id, or its
// address, from which the id is taken) and the Google sign-in that `connect_google` runs in the
// browser. The connected state is the native status's; the card adds the outcome of its own run.
import { createSignal, Show } from "solid-js";
import { connect_google } from "../../api/commands";
import controls from "../../shared/controls.module.css";
import { SyncStore } from "../../stores/sync";
import styles from "./SyncPage.module.css";
import own from "./GoogleSheetsCard.module.css";

const GOOGLE_GREEN = "#0f9d58";
export const GOOGLE_CONNECTED_TEXT = "✅ Подключен к Google Sheets";

// ".../spreadsheets/d/<id>/edit#gid=0" in an address copied from the browser.
const ADDRESS_ID = /\/spreadsheets\/d\/([A-Za-z0-9_-]+)/;

/** The spreadsheet id in what the user typed: the id itself, or the one inside its address. */
export function spreadsheetIdOf(input: string): string {
  const typed = input.trim();
  return ADDRESS_ID.exec(typed)?.[1] ?? typed;
}

type Outcome = { kind: "success" | "error"; text: string };

export default function GoogleSheetsCard() {
  const [sheet, setSheet] = createSignal("");
  const [connecting, setConnecting] = createSignal(false);
  const [outcome, setOutcome] = createSignal<Outcome | null>(null);
  const connected = () => SyncStore.status?.google_connected ?? false;

  const connect = async () => {
    setConnecting(true);
    setOutcome(null);
    try {
      await connect_google(spreadsheetIdOf(sheet()));
      setOutcome({ kind: "success", text: GOOGLE_CONNECTED_TEXT });
    } catch (failure) {
      setOutcome({ kind: "error", text: String(failure) });
    } finally {
      setConnecting(false);
    }
  };

  return (
    <section class={`${controls.card} ${styles.card}`} aria-label="Google Sheets">
      <div class={styles.cardHead}>
        <span class={styles.wbBadge} style={{ background: GOOGLE_GREEN }}>
          GS
        </span>
        <h2 class={styles.cardTitle}>Google Sheets</h2>
        <span class={styles.stateBadge} classList={{ [styles.stateOn]: connected() }}>
          <span class={styles.dot} />
          {connected() ? "Подключён" : "Не подключён"}
        </span>
      </div>
      <p class={styles.muted}>
        Таблица для экспорта метрик (Настройки → Экспорт). Вставьте ID таблицы или ссылку на неё — откроется браузер для входа
        в аккаунт Google. <Show when={connected()}>Пустое поле — таблица, подключённая ранее.</Show>
      </p>
      <div class={styles.tokenRow}>
        <input
          type="text"
          class={controls.input}
          placeholder="ID таблицы или ссылка на неё..."
          aria-label="Таблица Google Sheets"
          autocomplete="off"
          value={sheet()}
          onInput={(event) => setSheet(event.currentTarget.value)}
        />
        <button type="button" class={controls.primaryButton} disabled={connecting()} onClick={() => void connect()}>
          <Show when={connecting()} fallback="Подключить Google Sheets">
            <span class={own.spinner} aria-hidden="true" /> Ожидание входа в Google...
          </Show>
        </button>
      </div>
      <Show when={outcome()}>
        {(shown) => (
          <p class={own.outcome} data-kind={shown().kind} role={shown().kind === "error" ? "alert" : "status"}>
            {shown().text}
          </p>
        )}
      </Show>
    </section>
  );
}
