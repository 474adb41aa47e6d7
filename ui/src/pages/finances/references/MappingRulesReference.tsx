// The rules that categorise operations automatically, and the two reclassification runs.
import { createSignal, For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import {
  dds_delete_mapping_rule,
  dds_get_categories,
  dds_get_mapping_rules,
  dds_reclassify_transactions,
  dds_save_mapping_rule,
} from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import CategorySelect from "../shared/CategorySelect";
import { ChoiceSelect } from "../shared/Choice";
import { EditorModal, Field } from "../shared/Modal";
import type { DdsCategoryRow, DdsMappingRuleRow } from "../shared/types";
import { createReferenceList } from "./referenceList";
import { labelOf, MATCH_FIELDS_EDITOR, MATCH_FIELDS_LIST, newRule, ruleProblem, rulePayload } from "./references";
import { EmptyRow, ReferenceSection, RowActions } from "./ReferenceSection";
import shared from "../shared/finance.module.css";
import styles from "./references.module.css";

interface Lists {
  rules: DdsMappingRuleRow[];
  categories: DdsCategoryRow[];
}

const RUNS = {
  uncategorized: { only: true, report: "Правила применены к неклассифицированным операциям. Обновлено: " },
  all: { only: false, report: "Правила переприменены ко всему журналу. Обновлено: " },
};

export default function MappingRulesReference() {
  const list = createReferenceList<Lists>(
    async () => {
      const [rules, categories] = await Promise.all([dds_get_mapping_rules<DdsMappingRuleRow[]>(), dds_get_categories<DdsCategoryRow[]>()]);
      return { rules, categories };
    },
    dds_delete_mapping_rule,
    "Удалить правило?",
  );
  const [editing, setEditing] = createSignal<DdsMappingRuleRow | null>(null);
  const [report, setReport] = createSignal<string | null>(null);
  const rules = () => list.data()?.rules ?? [];
  const categories = () => list.data()?.categories ?? [];

  const run = async (kind: keyof typeof RUNS) => {
    if (kind === "all" && !window.confirm("Переприменить правила ко всем операциям журнала? Существующие категории будут заменены при совпадении.")) return;
    setReport(null);
    list.setError(null);
    try {
      const updated = await dds_reclassify_transactions(RUNS[kind].only);
      setReport(`${RUNS[kind].report}${updated}.`);
    } catch (failure) {
      list.setError(String(failure));
    }
  };

  return (
    <ReferenceSection
      title="Правила авто-классификации"
      note="Правила применяются в порядке убывания приоритета при импорте выписок и по кнопке «Применить правила». Применяются только к операциям без категории, если не указано иное."
      newLabel="+ Новое правило"
      onNew={() => setEditing(newRule(rules()))}
      error={list.error()}
      tools={
        <div class={styles.tools}>
          <button type="button" class={controls.button} onClick={() => void run("uncategorized")}>
            Применить к неклассифицированным
          </button>
          <button type="button" class={controls.button} onClick={() => void run("all")}>
            Переприменить ко всем операциям
          </button>
          <Show when={report()}>
            <span class={styles.report} role="status">
              {report()}
            </span>
          </Show>
        </div>
      }
      dialog={
        <Show when={editing()}>
          {(rule) => <RuleEditor rule={rule()} categories={categories()} onSaved={() => void list.reload()} onClose={() => setEditing(null)} />}
        </Show>
      }
    >
      <thead>
        <tr>
          <th>Приор.</th>
          <th>Поле</th>
          <th>Значение</th>
          <th>Категория</th>
          <th>Действия</th>
        </tr>
      </thead>
      <tbody>
        <For each={rules()}>
          {(rule) => (
            <tr data-testid="rule-row">
              <td class={shared.muted}>{rule.priority}</td>
              <td>{labelOf(MATCH_FIELDS_LIST, rule.match_field)}</td>
              <td class={shared.mono}>{rule.match_value}</td>
              <td>{rule.category_name ?? <span class={shared.muted}>{`id=${rule.category_id}`}</span>}</td>
              <td>
                <RowActions onEdit={() => setEditing({ ...rule })} onDelete={() => list.remove(rule.id!)} />
              </td>
            </tr>
          )}
        </For>
        <EmptyRow
          when={rules().length === 0 && !list.loading()}
          columns={5}
          text="Правил нет. Создайте первое правило, чтобы автоматизировать категоризацию."
        />
      </tbody>
    </ReferenceSection>
  );
}

function RuleEditor(props: { rule: DdsMappingRuleRow; categories: DdsCategoryRow[]; onSaved: () => void; onClose: () => void }) {
  const [draft, setDraft] = createStore({ ...props.rule });
  return (
    <EditorModal
      title={props.rule.id === undefined ? "Новое правило" : "Редактирование правила"}
      onClose={props.onClose}
      onSaved={props.onSaved}
      validate={() => ruleProblem(draft)}
      save={() => dds_save_mapping_rule(rulePayload(draft))}
    >
      <Field label="Поле сопоставления">
        <ChoiceSelect labels={MATCH_FIELDS_EDITOR} value={draft.match_field} onChange={(field) => setDraft("match_field", field)} />
      </Field>
      <Field label="Приоритет">
        <input type="number" value={draft.priority} onInput={(event) => setDraft("priority", Number(event.currentTarget.value))} />
      </Field>
      <Field label="Значение" wide>
        <input
          type="text"
          placeholder={draft.match_field === "counterparty_inn" ? "7707083893" : "фрагмент текста"}
          value={draft.match_value}
          onInput={(event) => setDraft("match_value", event.currentTarget.value)}
        />
      </Field>
      <Field label="Категория" wide>
        <CategorySelect
          categories={props.categories}
          value={draft.category_id}
          placeholder="— выберите категорию —"
          onChange={(id) => setDraft("category_id", id)}
        />
      </Field>
    </EditorModal>
  );
}
