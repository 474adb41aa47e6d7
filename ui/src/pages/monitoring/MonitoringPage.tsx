// The route "/monitoring": the marketplace's penalties and deductions and the shop's reputation,
// as three tabs of which only the selected one lives.
import { useNavigate, useSearchParams } from "@solidjs/router";
import { createEffect, createSignal, For, Match, on, Switch, untrack } from "solid-js";
import { PENALTIES_TAB_LABEL, REPUTATION_TAB_LABEL } from "../../shared/labels";
import ComplianceTab from "./compliance/ComplianceTab";
import { reviewFromParam, subTabFromParam, tabFromParam, type MonitoringTab } from "./params";
import ReputationTab from "./reputation/ReputationTab";
import SupplySlotsTab from "./SupplySlotsTab";
import styles from "../../shared/page.module.css";

const TAB_BUTTONS: { tab: MonitoringTab; label: string; badge?: string }[] = [
  { tab: "reputation", label: REPUTATION_TAB_LABEL },
  { tab: "penalties", label: PENALTIES_TAB_LABEL },
  { tab: "slots", label: "Слоты на поставку", badge: "скоро" },
];

export default function MonitoringPage() {
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const [tab, setTab] = createSignal<MonitoringTab>(tabFromParam(untrack(() => params.tab)));
  // The tab buttons leave the address alone; a navigation that changes `tab` selects again.
  createEffect(on(() => params.tab, (value) => setTab(tabFromParam(value)), { defer: true }));

  // Opened from an alert about a review: closing its details goes back to that feed.
  const openedFromReview = untrack(() => reviewFromParam(params.review)) !== undefined;
  const closeDrillDown = () => {
    if (openedFromReview) navigate("/alerts");
    else setParams({ review: undefined }, { replace: true });
  };

  return (
    <div class={styles.page}>
      <header class={styles.header}>
        <h1 class={styles.title}>Мониторинг</h1>
        <p class={styles.subtitle}>
          Отслеживание удержаний, штрафов и репутации WB. Слоты на поставку — в разработке. Лента всех уведомлений — раздел «Алерты» в
          sidebar.
        </p>
      </header>
      <div class={styles.tabs} role="tablist">
        <For each={TAB_BUTTONS}>
          {(button) => (
            <button
              type="button"
              role="tab"
              aria-selected={tab() === button.tab}
              class={tab() === button.tab ? styles.tabActive : styles.tab}
              onClick={() => setTab(button.tab)}
            >
              {button.label}
              {button.badge && <span class={styles.tabBadge}>{button.badge}</span>}
            </button>
          )}
        </For>
      </div>
      <div class={styles.tabScroll}>
        <Switch>
          <Match when={tab() === "reputation"}>
            <ReputationTab
              initialSubTab={subTabFromParam(params.sub)}
              initialReviewId={reviewFromParam(params.review)}
              onCloseDrillDown={closeDrillDown}
            />
          </Match>
          <Match when={tab() === "penalties"}>
            <ComplianceTab />
          </Match>
          <Match when={tab() === "slots"}>
            <SupplySlotsTab />
          </Match>
        </Switch>
      </div>
    </div>
  );
}
