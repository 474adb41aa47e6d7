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
// Google's spreadsheet ids are 44 letters, digits, "-" and "_"; no id is shorter than 25.
const SHEET_ID = /^[A-Za-z0-9_-]{25,}$/;

export const NOT_A_SHEET_TEXT =
  "Это не ID и не ссылка на таблицу Google Sheets: вставьте ссылку из адресной строки таблицы (https://docs.google.com/spreadsheets/d/…) или ID из неё.";

/** The spreadsheet id in what the user typed: the id itself, or the one inside its address; empty
 * for an empty field (the spreadsheet connected before); null for anything else. */
export function spreadsheetIdOf(input: string): string | null {
  const typed = input.trim();
  if (typed === "") return "";
  const id = ADDRESS_ID.exec(typed)?.[1] ?? typed;
  return SHEET_ID.test(id) ? id : null;
}

type Outcome = { kind: "success" | "error"; text: string };

export default function GoogleSheetsCard() {
  const [sheet, setSheet] = createSignal("");
  const [connecting, setConnecting] = createSignal(false);
  const [outcome, setOutcome] = createSignal<Outcome | null>(null);
  const connected = () => SyncStore.status?.google_connected ?? false;

  const connect = async () => {
    const id = spreadsheetIdOf(sheet());
    if (id === null) {
      setOutcome({ kind: "error", text: NOT_A_SHEET_TEXT });
      return;
    }
    setConnecting(true);
    setOutcome(null);
    try {
      await connect_google(id);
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
      <form
        class={styles.tokenRow}
        onSubmit={(event) => {
          event.preventDefault();
          if (!connecting()) void connect();
        }}
      >
        <input
          type="text"
          class={controls.input}
          placeholder="ID таблицы или ссылка на неё..."
          aria-label="Таблица Google Sheets"
          autocomplete="off"
          value={sheet()}
          onInput={(event) => setSheet(event.currentTarget.value)}
        />
        <button type="submit" class={controls.primaryButton} disabled={connecting()}>
          <Show when={connecting()} fallback="Подключить Google Sheets">
            <span class={own.spinner} aria-hidden="true" /> Ожидание входа в Google...
          </Show>
        </button>
      </form>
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
