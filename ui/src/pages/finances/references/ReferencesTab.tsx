// The tab "Справочники": accounts, categories, counterparties and mapping rules; only the chosen
// list is mounted, so each loads afresh when shown.
import { createSignal, For, Match, Switch } from "solid-js";
import AccountsReference from "./AccountsReference";
import CategoriesReference from "./CategoriesReference";
import CounterpartiesReference from "./CounterpartiesReference";
import MappingRulesReference from "./MappingRulesReference";
import shared from "../shared/finance.module.css";
import styles from "./references.module.css";

const SUB_TABS = [
  { key: "accounts", label: "Счета" },
  { key: "categories", label: "Категории" },
  { key: "counterparties", label: "Контрагенты" },
  { key: "rules", label: "Правила" },
] as const;

type SubTab = (typeof SUB_TABS)[number]["key"];

export default function ReferencesTab() {
  const [sub, setSub] = createSignal<SubTab>("accounts");
  return (
    <div class={shared.tab}>
      <div class={styles.subTabs}>
        <For each={SUB_TABS}>
          {(entry) => (
            <button
              type="button"
              class={shared.chip}
              classList={{ [shared.chipActive]: sub() === entry.key }}
              aria-pressed={sub() === entry.key}
              onClick={() => setSub(entry.key)}
            >
              {entry.label}
            </button>
          )}
        </For>
      </div>
      <Switch>
        <Match when={sub() === "accounts"}>
          <AccountsReference />
        </Match>
        <Match when={sub() === "categories"}>
          <CategoriesReference />
        </Match>
        <Match when={sub() === "counterparties"}>
          <CounterpartiesReference />
        </Match>
        <Match when={sub() === "rules"}>
          <MappingRulesReference />
        </Match>
      </Switch>
    </div>
  );
}
