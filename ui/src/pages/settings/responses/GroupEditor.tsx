// The template group editor: an internal name and an optional description.
import { createSignal } from "solid-js";
import { save_response_template_group } from "../../../api/commands";
import { nameProblem } from "./fieldChecks";
import { createdAtOrNow, type TemplateGroup } from "./records";
import { createEditorSave, EditorFooter, ErrorBanner, FieldProblem, ResponseField, ResponseModal } from "./ResponseModal";
import styles from "./ResponseTemplatesTab.module.css";

export default function GroupEditor(props: { group: TemplateGroup; onClose: () => void; onSaved: () => void }) {
  const [group, setGroup] = createSignal<TemplateGroup>({ ...props.group });
  const saving = createEditorSave(
    () => save_response_template_group({ ...group(), created_at: createdAtOrNow(group().created_at) }),
    props.onSaved,
  );
  const nameRefusal = () => nameProblem("Название группы", group().name);

  return (
    <ResponseModal
      title={props.group.id === 0 ? "Новая группа шаблонов" : `Группа: ${props.group.name}`}
      onClose={props.onClose}
      footer={
        <EditorFooter
          label="Сохранить"
          saving={saving.saving()}
          disabled={group().name.trim() === "" || nameRefusal() !== null}
          onSave={() => void saving.run()}
          onClose={props.onClose}
        />
      }
    >
      <ResponseField label="Название">
        <input
          class={styles.fieldInput}
          placeholder="например: thanks_5_short"
          value={group().name}
          aria-invalid={nameRefusal() !== null}
          onInput={(event) => setGroup({ ...group(), name: event.currentTarget.value })}
        />
        <FieldProblem text={nameRefusal()} />
        <span class={styles.fieldDesc}>Внутреннее имя (snake_case рекомендуется). UNIQUE в рамках кабинета.</span>
      </ResponseField>
      <ResponseField label="Описание (для UI)">
        <textarea
          rows="2"
          class={styles.fieldTextarea}
          placeholder="Короткое описание, когда использовать эту группу"
          value={group().description ?? ""}
          onInput={(event) => setGroup({ ...group(), description: event.currentTarget.value === "" ? null : event.currentTarget.value })}
        />
      </ResponseField>
      <ErrorBanner error={saving.error()} />
    </ResponseModal>
  );
}
