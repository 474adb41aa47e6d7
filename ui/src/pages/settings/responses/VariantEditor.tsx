// The variant editor: the group it belongs to, the answer text with its length in characters as
// the marketplace counts them, and the live preview.
import { createSignal, For } from "solid-js";
import { save_response_template } from "../../../api/commands";
import { codePointCount } from "./clamp";
import Preview from "./Preview";
import { ANSWER_LENGTH, createdAtOrNow, TOKENS, type Rule, type TemplateGroup, type TemplateVariant } from "./records";
import { createEditorSave, EditorFooter, ErrorBanner, ResponseField, ResponseModal } from "./ResponseModal";
import styles from "./ResponseTemplatesTab.module.css";

export const lengthAllowed = (count: number): boolean => count >= ANSWER_LENGTH.min && count <= ANSWER_LENGTH.max;

export default function VariantEditor(props: {
  variant: TemplateVariant;
  groups: TemplateGroup[];
  rules: Rule[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const [variant, setVariant] = createSignal<TemplateVariant>({ ...props.variant });
  const count = () => codePointCount(variant().text);
  const saving = createEditorSave(
    () => save_response_template({ ...variant(), created_at: createdAtOrNow(variant().created_at) }),
    props.onSaved,
  );
  const isNew = () => props.variant.id === 0;

  return (
    <ResponseModal
      title={isNew() ? "Новый вариант шаблона" : `Вариант #${props.variant.id}`}
      onClose={props.onClose}
      footer={
        <EditorFooter
          label={isNew() ? "Создать вариант" : "Сохранить"}
          saving={saving.saving()}
          disabled={!lengthAllowed(count())}
          onSave={() => void saving.run()}
          onClose={props.onClose}
        />
      }
    >
      <ResponseField label="Группа">
        <select
          class={styles.fieldInput}
          value={variant().group_id}
          onChange={(event) => setVariant({ ...variant(), group_id: Number(event.currentTarget.value) })}
        >
          <For each={props.groups}>{(group) => <option value={group.id}>{group.name}</option>}</For>
        </select>
      </ResponseField>
      <ResponseField
        label="Текст шаблона"
        hint={
          <span class={lengthAllowed(count()) ? styles.charCount : styles.charCountWarn}>
            {" "}
            {count()} / {ANSWER_LENGTH.max} символов
          </span>
        }
      >
        <textarea
          rows="4"
          class={styles.fieldTextarea}
          placeholder="Спасибо, {userName}! Рады, что вам понравилось 💚"
          value={variant().text}
          onInput={(event) => setVariant({ ...variant(), text: event.currentTarget.value })}
        />
        <span class={styles.fieldDesc}>
          Используйте токены:{" "}
          <For each={TOKENS}>
            {(token, index) => (
              <>
                {index() > 0 && ", "}
                <code>{token.token}</code>
              </>
            )}
          </For>
          . Минимум 2, максимум 5000 символов.
        </span>
      </ResponseField>
      <Preview text={variant().text} rules={props.rules} />
      <ErrorBanner error={saving.error()} />
    </ResponseModal>
  );
}
