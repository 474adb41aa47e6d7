// A section of the daily tab that opens and closes, remembering its state across visits.
import { createSignal, Show, type JSX } from "solid-js";
import { readSectionOpen, writeSectionOpen } from "./collapse";
import styles from "./Daily.module.css";

export default function DashboardCollapsible(props: {
  id: string;
  title: string;
  subtitle: string;
  defaultOpen?: boolean;
  /** Called each time the section opens, once its state is written. */
  onOpen?: () => void;
  children: JSX.Element;
}) {
  const [open, setOpen] = createSignal(readSectionOpen(props.id, props.defaultOpen ?? false));
  const toggle = () => {
    setOpen(!open());
    writeSectionOpen(props.id, open());
    if (open()) props.onOpen?.();
  };
  return (
    <section class={styles.section}>
      <button type="button" class={styles.sectionHead} aria-expanded={open()} onClick={toggle}>
        <span>{open() ? "▾" : "▸"}</span>
        <b>{props.title}</b>
        <span class={styles.muted}>{props.subtitle}</span>
      </button>
      <Show when={open()}>
        <div class={styles.sectionBody}>{props.children}</div>
      </Show>
    </section>
  );
}
