// The pieces the cost-price and plan tabs share: the SKU select, a drop-down multiple choice, and
// the template dialogs.
import { createSignal, For, Show, type JSX } from "solid-js";
import { open_file_in_system } from "../../api/commands";
import { StatusLine, type Status } from "./conventions";
import { saveTemplate, skuLabel, type Sku, type Template } from "./templates";
import { errorText, withErrorPrefix } from "../../shared/errorPrefix";
import { Modal } from "../../shared/Modal";
import styles from "./SettingsPage.module.css";

/** A select of the known SKUs, "{name} ({nm_id})", after a first option with an empty value. */
export function SkuSelect(props: { skus: Sku[]; value: string; onChange: (value: string) => void; first: string }) {
  return (
    <select class={styles.input} value={props.value} onChange={(event) => props.onChange(event.currentTarget.value)}>
      <option value="">{props.first}</option>
      <For each={props.skus}>{(sku) => <option value={String(sku.nm_id)}>{skuLabel(sku)}</option>}</For>
    </select>
  );
}

/** A template dialog in the shared frame, under its title. */
function TemplateModal(props: { title: string; onClose: () => void; children: JSX.Element }) {
  return (
    <Modal class={styles.modalContent} label={props.title} onClose={props.onClose}>
      <h3 class={styles.modalTitle}>{props.title}</h3>
      {props.children}
    </Modal>
  );
}

export interface Choice<Value> {
  value: Value;
  label: string;
}

export interface MultiSelectProps<Value> {
  choices: Choice<Value>[];
  chosen: Value[];
  onChange: (chosen: Value[]) => void;
  faces: { none: string; all: string };
  open: boolean;
  onToggle: () => void;
}

/** Ticking adds a value at the end of the chosen list; "Все" takes the choices' own order. */
export function MultiSelect<Value>(props: MultiSelectProps<Value>) {
  const face = () => {
    const count = props.chosen.length;
    if (count === 0) return props.faces.none;
    if (count === props.choices.length) return props.faces.all;
    return `Выбрано: ${count}`;
  };
  const toggle = (value: Value, on: boolean) =>
    props.onChange(on ? [...props.chosen, value] : props.chosen.filter((chosen) => chosen !== value));
  return (
    <div class={props.open ? styles.multiSelectHigh : styles.multiSelect}>
      <button type="button" class={styles.multiSelectTrigger} onClick={() => props.onToggle()}>
        <span>{face()}</span>
        <span class={props.open ? styles.multiSelectArrowOpen : styles.multiSelectArrow}>▾</span>
      </button>
      <Show when={props.open}>
        <div class={styles.multiSelectDropdown}>
          <div class={styles.multiSelectActions}>
            <button type="button" class={styles.btnLink} onClick={() => props.onChange(props.choices.map((choice) => choice.value))}>
              Все
            </button>
            <button type="button" class={styles.btnLink} onClick={() => props.onChange([])}>
              Сбросить
            </button>
          </div>
          <For each={props.choices}>
            {(choice) => (
              <label class={styles.multiSelectItem}>
                <input
                  type="checkbox"
                  checked={props.chosen.includes(choice.value)}
                  onChange={(event) => toggle(choice.value, event.currentTarget.checked)}
                />
                {choice.label}
              </label>
            )}
          </For>
        </div>
      </Show>
    </div>
  );
}

/** "Шаблон сохранён" with the path; "Открыть шаблон" hands the file to the system. */
function TemplateSavedDialog(props: { path: string; status: Status; onClose: () => void }) {
  const open = async () => {
    try {
      await open_file_in_system(props.path);
    } catch (failure) {
      props.status.error(withErrorPrefix("Ошибка: ", errorText(failure)));
    }
    props.onClose();
  };
  return (
    <TemplateModal title="Шаблон сохранён" onClose={props.onClose}>
      <div class={styles.successModalPath}>{props.path}</div>
      <div class={styles.modalActions}>
        <button type="button" class={styles.btnSecondary} onClick={() => props.onClose()}>
          OK
        </button>
        <button type="button" class={styles.btnPrimary} onClick={() => void open()}>
          Открыть шаблон
        </button>
      </div>
    </TemplateModal>
  );
}

/** The open one of a dialog's drop-downs; opening one closes the other. */
export function createOpenDropDown<Key extends string>() {
  const [open, setOpen] = createSignal<Key | null>(null);
  return { isOpen: (key: Key) => open() === key, toggle: (key: Key) => setOpen((current) => (current === key ? null : key)) };
}

/** The "Скачать шаблон" dialog and, after a save, the dialog with the saved file's path. */
export function createTemplateDialog(status: Status) {
  const [open, setOpen] = createSignal(false);
  const [savedPath, setSavedPath] = createSignal<string | null>(null);

  /** Saves the template, or shows why not: a text from `build` is the error to show. */
  const download = async (build: () => Template | string) => {
    const template = build();
    if (typeof template === "string") return status.error(template);
    try {
      const path = await saveTemplate(template);
      setOpen(false);
      setSavedPath(path);
    } catch (failure) {
      status.error(`Ошибка сохранения: ${errorText(failure)}`);
    }
  };

  function Dialogs(props: { build: () => Template | string; children: JSX.Element }) {
    return (
      <>
        <Show when={open()}>
          <TemplateModal title="Скачать шаблон" onClose={() => setOpen(false)}>
            {props.children}
            <StatusLine status={status} />
            <div class={styles.modalActions}>
              <button type="button" class={styles.btnSecondary} onClick={() => setOpen(false)}>
                Отмена
              </button>
              <button type="button" class={styles.btnPrimary} onClick={() => void download(props.build)}>
                Скачать шаблон
              </button>
            </div>
          </TemplateModal>
        </Show>
        <Show when={savedPath()}>{(path) => <TemplateSavedDialog path={path()} status={status} onClose={() => setSavedPath(null)} />}</Show>
      </>
    );
  }

  return { isOpen: open, open: () => setOpen(true), Dialogs };
}
