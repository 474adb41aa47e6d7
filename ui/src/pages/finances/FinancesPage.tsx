// The route "/finances": the header and the bar of seven tabs. Only the chosen tab is mounted, so
// each loads afresh when shown; choosing a tab leaves the address as it is.
import { createSignal, For, Match, Switch } from "solid-js";
import { useSearchParams } from "@solidjs/router";
import AccountsTab from "./accounts/AccountsTab";
import CashBridgeTab from "./cashbridge/CashBridgeTab";
import ImportTab from "./import/ImportTab";
import JournalTab from "./journal/JournalTab";
import FinanceOverviewTab from "./overview/FinanceOverviewTab";
import PnlTab from "./pnl/PnlTab";
import ReferencesTab from "./references/ReferencesTab";
import { FINANCE_TABS, initialTab, type FinanceTab } from "./tabs";
import styles from "./FinancesPage.module.css";

export default function FinancesPage() {
  const [search] = useSearchParams();
  const [tab, setTab] = createSignal<FinanceTab>(initialTab(search.tab));

  return (
    <div class={styles.page}>
      <header class={styles.header}>
        <h1 class={styles.title}>Финансы (ДДС)</h1>
        <p class={styles.subtitle}>
          Движение денежных средств: обзор, P&L, журнал операций, импорт банковских выписок, справочники.
        </p>
        <nav class={styles.tabs} role="tablist">
          <For each={FINANCE_TABS}>
            {(entry) => (
              <button
                type="button"
                role="tab"
                class={styles.tab}
                classList={{ [styles.tabActive]: tab() === entry.key }}
                aria-selected={tab() === entry.key}
                onClick={() => setTab(entry.key)}
              >
                {entry.label}
              </button>
            )}
          </For>
        </nav>
      </header>
      <div class={tab() === "journal" ? styles.fill : styles.scroll}>
        <Switch>
          <Match when={tab() === "overview"}>
            <FinanceOverviewTab />
          </Match>
          <Match when={tab() === "pnl"}>
            <PnlTab />
          </Match>
          <Match when={tab() === "accounts"}>
            <AccountsTab />
          </Match>
          <Match when={tab() === "journal"}>
            <JournalTab />
          </Match>
          <Match when={tab() === "cashbridge"}>
            <CashBridgeTab />
          </Match>
          <Match when={tab() === "import"}>
            <ImportTab />
          </Match>
          <Match when={tab() === "refs"}>
            <ReferencesTab />
          </Match>
        </Switch>
      </div>
    </div>
  );
}
