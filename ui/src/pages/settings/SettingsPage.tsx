// The route "/settings": a heading, nine tab buttons and the active tab, which alone lives; every
// visit opens on the constants.
import { createSignal, For, type Component } from "solid-js";
import { Dynamic } from "solid-js/web";
import ConstantsTab from "./ConstantsTab";
import CostPricesTab from "./CostPricesTab";
import DatabaseTab from "./database/DatabaseTab";
import GoogleSheetsExportSection from "./GoogleSheetsExportSection";
import NotificationsTab from "./NotificationsTab";
import PlansTab from "./PlansTab";
import ResponseTemplatesTab from "./responses/ResponseTemplatesTab";
import SuppliesTab from "./SuppliesTab";
import TaxSettingsTab from "./TaxSettingsTab";
import styles from "./SettingsPage.module.css";

export const SETTINGS_TABS: { key: string; label: string; component: Component }[] = [
  { key: "constants", label: "Константы", component: ConstantsTab },
  { key: "taxation", label: "Налогообложение", component: TaxSettingsTab },
  { key: "attributes", label: "Атрибуты товаров", component: CostPricesTab },
  { key: "supplies", label: "Поставки", component: SuppliesTab },
  { key: "plans", label: "Планы", component: PlansTab },
  { key: "notifications", label: "Уведомления", component: NotificationsTab },
  { key: "responseTemplates", label: "Шаблоны ответов", component: ResponseTemplatesTab },
  { key: "database", label: "База данных", component: DatabaseTab },
  { key: "export", label: "Экспорт", component: GoogleSheetsExportSection },
];

export default function SettingsPage() {
  const [active, setActive] = createSignal(SETTINGS_TABS[0]);
  return (
    <div class={styles.page}>
      <h1 class={styles.title}>Настройки</h1>
      <div class={styles.tabs} role="tablist">
        <For each={SETTINGS_TABS}>
          {(tab) => (
            <button
              type="button"
              role="tab"
              aria-selected={active() === tab}
              class={active() === tab ? styles.tabActive : styles.tab}
              onClick={() => setActive(tab)}
            >
              {tab.label}
            </button>
          )}
        </For>
      </div>
      <Dynamic component={active().component} />
    </div>
  );
}
