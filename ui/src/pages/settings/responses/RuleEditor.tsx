// The rule editor: name, action with its hint, the template group for the answering actions, and
// the conditions that must all hold. Emptied fields are stored as "any" (null).
import { createSignal, For, Show } from "solid-js";
import { save_response_rule } from "../../../api/commands";
import { ruleProblems, type RuleJsonField, type RuleProblems } from "./fieldChecks";
import { createdAtOrNow, ORDER_STATUS_OPTIONS, RULE_ACTIONS, ruleAction, SIZE_OPTIONS, usesTemplateGroup, type Rule, type TemplateGroup } from "./records";
import { createEditorSave, EditorFooter, ErrorBanner, FieldProblem, ResponseField, ResponseModal } from "./ResponseModal";
import styles from "./ResponseTemplatesTab.module.css";

const textOrNull = (text: string): string | null => (text === "" ? null : text);
const numberOrNull = (text: string): number | null => (text.trim() === "" ? null : Number(text));

const FLAG_OPTIONS = [
  { value: "", label: "— любое —" },
  { value: "true", label: "Есть" },
  { value: "false", label: "Нет" },
];
const flagFrom = (value: string): boolean | null => (value === "" ? null : value === "true");

export default function RuleEditor(props: { rule: Rule; groups: TemplateGroup[]; onClose: () => void; onSaved: () => void }) {
  const [rule, setRule] = createSignal<Rule>({ ...props.rule });
  const edit = (change: Partial<Rule>) => setRule((current) => ({ ...current, ...change }));
  const isNew = () => props.rule.id === 0;
  const problems = () => ruleProblems(rule());
  const refused = () => Object.keys(problems()).length > 0;
  const saving = createEditorSave(() => {
    const now = new Date();
    const current = rule();
    return save_response_rule({ ...current, created_at: createdAtOrNow(current.created_at, now), updated_at: now.toISOString() });
  }, props.onSaved);

  const textInput = (key: "text_regex" | RuleJsonField, placeholder: string) => (
    <input
      class={styles.fieldInput}
      placeholder={placeholder}
      value={rule()[key] ?? ""}
      aria-invalid={key !== "text_regex" && problems()[key] !== undefined}
      onInput={(event) => edit({ [key]: textOrNull(event.currentTarget.value) })}
    />
  );
  const problemOf = (key: keyof RuleProblems) => <FieldProblem text={problems()[key]} />;

  const ratingInput = (key: "rating_min" | "rating_max") => (
    <input
      type="number"
      min="1"
      max="5"
      placeholder="—"
      class={styles.fieldInput}
      value={rule()[key] ?? ""}
      onInput={(event) => edit({ [key]: numberOrNull(event.currentTarget.value) })}
    />
  );

  const flagSelect = (key: "has_text" | "has_photo") => (
    <select
      class={styles.fieldInput}
      value={rule()[key] == null ? "" : String(rule()[key])}
      onChange={(event) => edit({ [key]: flagFrom(event.currentTarget.value) })}
    >
      <For each={FLAG_OPTIONS}>{(option) => <option value={option.value}>{option.label}</option>}</For>
    </select>
  );

  const valueSelect = (key: "matching_size" | "order_status", options: { value: string; label: string }[]) => (
    <select class={styles.fieldInput} value={rule()[key] ?? ""} onChange={(event) => edit({ [key]: textOrNull(event.currentTarget.value) })}>
      <For each={options}>{(option) => <option value={option.value}>{option.label}</option>}</For>
    </select>
  );

  return (
    <ResponseModal
      title={isNew() ? "Новое правило" : `Правило #${props.rule.id}`}
      onClose={props.onClose}
      footer={
        <EditorFooter
          label={isNew() ? "Создать правило" : "Сохранить изменения"}
          saving={saving.saving()}
          disabled={rule().name.trim() === "" || refused()}
          onSave={() => void saving.run()}
          onClose={props.onClose}
        />
      }
    >
      <ResponseField label="Название">
        <input
          class={styles.fieldInput}
          placeholder="например: 5★ с фото"
          value={rule().name}
          aria-invalid={problems().name !== undefined}
          onInput={(event) => edit({ name: event.currentTarget.value })}
        />
        {problemOf("name")}
      </ResponseField>
      <ResponseField label="Действие">
        <select class={styles.fieldInput} value={rule().action} onChange={(event) => edit({ action: event.currentTarget.value })}>
          <For each={RULE_ACTIONS}>{(action) => <option value={action.value}>{action.label}</option>}</For>
        </select>
        <span class={styles.fieldDesc}>{ruleAction(rule().action)?.hint}</span>
      </ResponseField>
      {/* Hidden for the other actions, the chosen group stays in the rule. */}
      <Show when={usesTemplateGroup(rule().action)}>
        <ResponseField label="Группа шаблонов">
          <select
            class={styles.fieldInput}
            value={rule().template_group_id ?? ""}
            onChange={(event) => edit({ template_group_id: numberOrNull(event.currentTarget.value) })}
          >
            <option value="">— нет —</option>
            <For each={props.groups}>{(group) => <option value={group.id}>{group.name}</option>}</For>
          </select>
        </ResponseField>
      </Show>
      <div class={styles.modalSubheader}>Условия (AND)</div>
      <div class={styles.fieldGrid}>
        <ResponseField label="Оценка от">{ratingInput("rating_min")}</ResponseField>
        <ResponseField label="Оценка до">{ratingInput("rating_max")}</ResponseField>
        <ResponseField label="Текст в отзыве">{flagSelect("has_text")}</ResponseField>
        <ResponseField label="Фото в отзыве">{flagSelect("has_photo")}</ResponseField>
        <ResponseField label="Размер">{valueSelect("matching_size", SIZE_OPTIONS)}</ResponseField>
        <ResponseField label="Статус заказа">{valueSelect("order_status", ORDER_STATUS_OPTIONS)}</ResponseField>
      </div>
      <ResponseField label="Regex по тексту (опц.)">
        {textInput("text_regex", "(?i)spam|купи у нас")}
        <span class={styles.fieldDesc}>
          Регулярное выражение проверяется по объединённому тексту text+pros+cons. Невалидный regex считается «не совпало» (без ошибки).
        </span>
      </ResponseField>
      <ResponseField label="Ключевые слова bables (JSON массив, опц.)">
        {textInput("bable_keywords_json", '["прекрасный", "красивый"]')}
        {problemOf("bable_keywords_json")}
        <span class={styles.fieldDesc}>Любое из слов должно встретиться в bables отзыва (case-insensitive substring).</span>
      </ResponseField>
      <div class={styles.fieldGrid}>
        <ResponseField label="Фильтр по nm_id (JSON массив, опц.)">
          {textInput("nm_id_filter_json", "[12345, 67890]")}
          {problemOf("nm_id_filter_json")}
        </ResponseField>
        <ResponseField label="Фильтр по категориям (subject_id, JSON массив)">
          {textInput("subject_filter_json", "[177, 200]")}
          {problemOf("subject_filter_json")}
        </ResponseField>
      </div>
      <ErrorBanner error={saving.error()} />
    </ResponseModal>
  );
}
