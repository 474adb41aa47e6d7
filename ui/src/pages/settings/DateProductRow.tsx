// The entry row of the cost-price and plan tabs: the day and the product a value is for, the tab's
// own fields after them, and "Сохранить".
import type { JSX } from "solid-js";
import { SkuSelect } from "./TemplateParts";
import type { Sku } from "./templates";
import styles from "./SettingsPage.module.css";

export interface DateProductRowProps {
  date: string;
  onDate: (date: string) => void;
  skus: Sku[];
  sku: string;
  onSku: (sku: string) => void;
  onSave: () => void;
  /** The tab's own fields, between the product and the button. */
  children: JSX.Element;
}

export function DateProductRow(props: DateProductRowProps) {
  return (
    <div class={styles.formRow}>
      <label class={styles.formGroup}>
        <span class={styles.formLabel}>Дата</span>
        <input type="date" class={styles.input} value={props.date} onInput={(event) => props.onDate(event.currentTarget.value)} />
      </label>
      <label class={styles.formGroupFlex}>
        <span class={styles.formLabel}>Товар (SKU)</span>
        <SkuSelect skus={props.skus} value={props.sku} onChange={props.onSku} first="Выберите товар..." />
      </label>
      {props.children}
      <button type="button" class={styles.btnPrimary} onClick={() => props.onSave()}>
        Сохранить
      </button>
    </div>
  );
}
