// The import tab: a bank statement or a spreadsheet of the ledger's history, and the danger zone
// that clears every ledger operation.
import { createSignal, Match, Show, Switch } from "solid-js";
import { dds_clear_data } from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import BankStatementImport from "./BankStatementImport";
import SpreadsheetImportWizard from "./wizard/SpreadsheetImportWizard";
import { withErrorPrefix } from "../../../shared/errorPrefix";
import finance from "../shared/finance.module.css";
import styles from "./import.module.css";

export default function ImportTab() {
  const [source, setSource] = createSignal<"bank" | "excel">("bank");
  return (
    <div class={styles.tab}>
      <section class={finance.section}>
        <h2 class={finance.sectionTitle}>Импорт данных</h2>
        <p class={finance.sectionNote}>
          Выберите источник. «Банковская выписка» — CSV из банк-клиента (фиксированные парсеры). «Excel: история ДДС» — ваш файл учёта с
          любыми колонками (мастер сопоставления полей).
        </p>
        <label class={styles.row}>
          Что импортируем
          <select value={source()} onChange={(event) => setSource(event.currentTarget.value as "bank" | "excel")}>
            <option value="bank">Банковская выписка (CSV)</option>
            <option value="excel">Excel: история ДДС (любой формат)</option>
          </select>
        </label>
      </section>
      <Switch>
        <Match when={source() === "bank"}>
          <BankStatementImport />
        </Match>
        <Match when={source() === "excel"}>
          <SpreadsheetImportWizard />
        </Match>
      </Switch>
      <DangerZone />
    </div>
  );
}

function DangerZone() {
  const [state, setState] = createSignal<"idle" | "asked" | "running">("idle");
  const [message, setMessage] = createSignal("");
  const clear = async () => {
    if (state() === "idle") {
      setState("asked");
      return;
    }
    setState("running");
    try {
      const deleted = await dds_clear_data();
      setMessage(
        `Удалено операций: ${deleted}. Справочники сохранены. Создана резервная копия (откат — Настройки → База данных → Резервные копии).`,
      );
    } catch (failure) {
      setMessage(withErrorPrefix("Ошибка: ", String(failure)));
    }
    setState("idle");
  };
  return (
    <section class={styles.danger} data-testid="danger-zone">
      <h3>Очистка данных ДДС</h3>
      <p>
        Удалит все операции из журнала ДДС. Справочники (счета, статьи, контрагенты, правила) сохранятся. Перед удалением автоматически
        создаётся резервная копия.
      </p>
      <div class={styles.row}>
        <button type="button" class={finance.dangerButton} disabled={state() === "running"} onClick={() => void clear()}>
          {state() === "idle" ? "🗑 Очистить данные ДДС" : state() === "asked" ? "⚠ Подтвердить — удалить все операции" : "Удаление…"}
        </button>
        <Show when={state() === "asked"}>
          <button type="button" class={controls.button} onClick={() => setState("idle")}>
            Отмена
          </button>
        </Show>
      </div>
      <Show when={message()}>
        <p>{message()}</p>
      </Show>
    </section>
  );
}
