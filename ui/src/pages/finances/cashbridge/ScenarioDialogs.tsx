// The name dialog (new scenario or rename) and the delete confirmation.
import { createSignal, onMount } from "solid-js";
import controls from "../../../shared/controls.module.css";
import { Modal } from "../shared/Modal";
import finance from "../shared/finance.module.css";

export function NameDialog(props: { mode: "create" | "rename"; initial: string; onCancel: () => void; onConfirm: (name: string) => void }) {
  const [name, setName] = createSignal(props.initial);
  let input!: HTMLInputElement;
  onMount(() => {
    input.focus();
    input.select();
  });
  const confirm = () => {
    if (name().trim() !== "") props.onConfirm(name().trim());
  };
  return (
    <Modal title={props.mode === "create" ? "Новый сценарий" : "Переименовать сценарий"} onClose={props.onCancel}>
      <p>
        {props.mode === "create"
          ? "Создаётся отдельный вариант — копия текущих настроек под новым именем."
          : "Введите новое имя сценария."}
      </p>
      <input
        ref={input}
        class={controls.input}
        aria-label="Имя сценария"
        value={name()}
        onInput={(event) => setName(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") confirm();
          if (event.key === "Escape") props.onCancel();
        }}
      />
      <div class={finance.dialogButtons}>
        <button type="button" class={controls.button} onClick={props.onCancel}>
          Отмена
        </button>
        <button type="button" class={controls.primaryButton} disabled={name().trim() === ""} onClick={confirm}>
          {props.mode === "create" ? "Создать" : "Сохранить"}
        </button>
      </div>
    </Modal>
  );
}

export function DeleteDialog(props: { name: string; onCancel: () => void; onConfirm: () => void }) {
  return (
    <Modal title="Удалить сценарий?" onClose={props.onCancel}>
      <p>«{props.name}» будет удалён безвозвратно.</p>
      <div class={finance.dialogButtons}>
        <button type="button" class={controls.button} onClick={props.onCancel}>
          Отмена
        </button>
        <button type="button" class={controls.primaryButton} onClick={props.onConfirm}>
          Удалить
        </button>
      </div>
    </Modal>
  );
}
