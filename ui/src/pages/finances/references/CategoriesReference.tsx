// The two-level category tree: types (roots) and their articles.
import { createSignal, For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import { dds_delete_category, dds_get_categories, dds_save_category } from "../../../api/commands";
import { FLOW_TYPE_LABELS } from "../shared/directions";
import { ChoiceSelect, IdSelect } from "../shared/Choice";
import { EditorModal, Field } from "../shared/Modal";
import type { DdsCategoryRow, FlowType } from "../shared/types";
import { createReferenceList } from "./referenceList";
import { categoryPayload, labelOf, nameProblem, newArticle, newRootCategory, parentChoices, PNL_GROUPS } from "./references";
import { EmptyRow, ReferenceSection, RowActions } from "./ReferenceSection";
import shared from "../shared/finance.module.css";
import styles from "./references.module.css";

export default function CategoriesReference() {
  const list = createReferenceList(
    () => dds_get_categories<DdsCategoryRow[]>(),
    dds_delete_category,
    "Удалить категорию? Связанные операции потеряют привязку.",
  );
  const [editing, setEditing] = createSignal<DdsCategoryRow | null>(null);
  const categories = () => list.data() ?? [];
  const roots = () => categories().filter((category) => category.parent_id === null);
  const childrenOf = (root: DdsCategoryRow) => categories().filter((category) => category.parent_id === root.id);

  const Row = (props: { category: DdsCategoryRow; root: boolean }) => (
    <tr classList={{ [styles.rootRow]: props.root }}>
      <td>{props.root ? <b>{props.category.name}</b> : `↳ ${props.category.name}`}</td>
      <td>{labelOf(FLOW_TYPE_LABELS, props.category.flow_type)}</td>
      <td>{props.category.pnl_group ?? "—"}</td>
      <td class={shared.muted}>{props.category.sort_order}</td>
      <td>
        <RowActions
          before={
            props.root ? (
              <button type="button" class={shared.linkButton} onClick={() => setEditing(newArticle(props.category, categories()))}>
                + Статья
              </button>
            ) : undefined
          }
          onEdit={() => setEditing({ ...props.category })}
          onDelete={() => list.remove(props.category.id!)}
        />
      </td>
    </tr>
  );

  return (
    <ReferenceSection
      title="Категории (Тип → Статья)"
      note="Дерево статей ДДС. Тип определяет группу в P&L (Выручка / Переменные / Постоянные / Налоги / Переводы)."
      newLabel="+ Новый тип"
      onNew={() => setEditing(newRootCategory())}
      error={list.error()}
      dialog={
        <Show when={editing()}>
          {(category) => (
            <CategoryEditor category={category()} categories={categories()} onSaved={() => void list.reload()} onClose={() => setEditing(null)} />
          )}
        </Show>
      }
    >
      <thead>
        <tr>
          <th>Название</th>
          <th>Направление</th>
          <th>P&L группа</th>
          <th>Поряд.</th>
          <th>Действия</th>
        </tr>
      </thead>
      <tbody>
        <For each={roots()}>
          {(root) => (
            <>
              <Row category={root} root />
              <For each={childrenOf(root)}>{(child) => <Row category={child} root={false} />}</For>
            </>
          )}
        </For>
        <EmptyRow when={roots().length === 0 && !list.loading()} columns={5} text="Нет категорий" />
      </tbody>
    </ReferenceSection>
  );
}

function CategoryEditor(props: { category: DdsCategoryRow; categories: DdsCategoryRow[]; onSaved: () => void; onClose: () => void }) {
  const [draft, setDraft] = createStore({ ...props.category });
  const parents = () => parentChoices(props.categories, props.category);
  return (
    <EditorModal
      title={props.category.id === undefined ? "Новая категория" : "Редактирование категории"}
      onClose={props.onClose}
      onSaved={props.onSaved}
      validate={() => nameProblem(draft.name)}
      save={() => dds_save_category(categoryPayload(draft))}
    >
      <Field label="Название" wide>
        <input type="text" value={draft.name} onInput={(event) => setDraft("name", event.currentTarget.value)} />
      </Field>
      <Field label="Родитель (Тип)">
        <IdSelect items={parents()} empty="— корневой тип —" value={draft.parent_id} onChange={(id) => setDraft("parent_id", id)} />
      </Field>
      <Field label="Порядок">
        <input type="number" value={draft.sort_order} onInput={(event) => setDraft("sort_order", Number(event.currentTarget.value))} />
      </Field>
      <Field label="Направление">
        <ChoiceSelect
          labels={FLOW_TYPE_LABELS}
          empty="—"
          value={draft.flow_type ?? ""}
          onChange={(flow) => setDraft("flow_type", (flow || null) as FlowType | null)}
        />
      </Field>
      <Field label="P&L группа">
        <ChoiceSelect labels={PNL_GROUPS} empty="—" value={draft.pnl_group ?? ""} onChange={(group) => setDraft("pnl_group", group || null)} />
      </Field>
    </EditorModal>
  );
}
