// Counterparties with their INN and the default category used to classify their operations.
import { createSignal, For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import { dds_delete_counterparty, dds_get_categories, dds_get_counterparties, dds_save_counterparty } from "../../../api/commands";
import CategorySelect from "../shared/CategorySelect";
import { ChoiceSelect } from "../shared/Choice";
import { EditorModal, Field } from "../shared/Modal";
import type { DdsCategoryRow, DdsCounterpartyRow } from "../shared/types";
import { createReferenceList } from "./referenceList";
import { COUNTERPARTY_TYPES, counterpartyPayload, labelOf, nameProblem, newCounterparty, searchCounterparties } from "./references";
import { EmptyRow, ReferenceSection, RowActions } from "./ReferenceSection";
import shared from "../shared/finance.module.css";
import styles from "./references.module.css";

interface Lists {
  counterparties: DdsCounterpartyRow[];
  categories: DdsCategoryRow[];
}

export default function CounterpartiesReference() {
  const list = createReferenceList<Lists>(
    async () => {
      const [counterparties, categories] = await Promise.all([dds_get_counterparties<DdsCounterpartyRow[]>(), dds_get_categories<DdsCategoryRow[]>()]);
      return { counterparties, categories };
    },
    dds_delete_counterparty,
    "Удалить контрагента? Операции потеряют привязку.",
  );
  const [query, setQuery] = createSignal("");
  const [editing, setEditing] = createSignal<DdsCounterpartyRow | null>(null);
  const all = () => list.data()?.counterparties ?? [];
  const categories = () => list.data()?.categories ?? [];
  const shown = () => searchCounterparties(all(), query());
  const categoryName = (id: number | null) => (id === null ? undefined : categories().find((category) => category.id === id)?.name);

  return (
    <ReferenceSection
      title="Контрагенты"
      note="Справочник контрагентов с ИНН и категорией по умолчанию для авто-классификации."
      newLabel="+ Новый контрагент"
      onNew={() => setEditing(newCounterparty())}
      error={list.error()}
      tools={
        <div class={styles.tools}>
          <label>
            Поиск{" "}
            <input type="search" placeholder="название или ИНН" value={query()} onInput={(event) => setQuery(event.currentTarget.value)} />
          </label>
        </div>
      }
      dialog={
        <Show when={editing()}>
          {(counterparty) => (
            <CounterpartyEditor counterparty={counterparty()} categories={categories()} onSaved={() => void list.reload()} onClose={() => setEditing(null)} />
          )}
        </Show>
      }
    >
      <thead>
        <tr>
          <th>Название</th>
          <th>ИНН</th>
          <th>Тип</th>
          <th>Категория по умолчанию</th>
          <th>Действия</th>
        </tr>
      </thead>
      <tbody>
        <For each={shown()}>
          {(counterparty) => (
            <tr data-testid="counterparty-row">
              <td>
                <b>{counterparty.name}</b>
              </td>
              <td class={shared.mono}>{counterparty.inn ?? ""}</td>
              <td>{labelOf(COUNTERPARTY_TYPES, counterparty.cp_type)}</td>
              <td>{categoryName(counterparty.default_category_id) ?? <span class={shared.muted}>не задана</span>}</td>
              <td>
                <RowActions onEdit={() => setEditing({ ...counterparty })} onDelete={() => list.remove(counterparty.id!)} />
              </td>
            </tr>
          )}
        </For>
        <EmptyRow when={shown().length === 0 && !list.loading()} columns={5} text={all().length === 0 ? "Нет контрагентов" : "Ничего не найдено"} />
      </tbody>
    </ReferenceSection>
  );
}

function CounterpartyEditor(props: { counterparty: DdsCounterpartyRow; categories: DdsCategoryRow[]; onSaved: () => void; onClose: () => void }) {
  const [draft, setDraft] = createStore({ ...props.counterparty });
  return (
    <EditorModal
      title={props.counterparty.id === undefined ? "Новый контрагент" : "Редактирование контрагента"}
      onClose={props.onClose}
      onSaved={props.onSaved}
      validate={() => nameProblem(draft.name)}
      save={() => dds_save_counterparty(counterpartyPayload(draft))}
    >
      <Field label="Название" wide>
        <input type="text" value={draft.name} onInput={(event) => setDraft("name", event.currentTarget.value)} />
      </Field>
      <Field label="ИНН">
        <input type="text" value={draft.inn ?? ""} onInput={(event) => setDraft("inn", event.currentTarget.value)} />
      </Field>
      <Field label="Тип">
        <ChoiceSelect labels={COUNTERPARTY_TYPES} value={draft.cp_type} onChange={(type) => setDraft("cp_type", type)} />
      </Field>
      <Field label="Категория по умолчанию" wide>
        <CategorySelect
          categories={props.categories}
          value={draft.default_category_id}
          placeholder="— не задана —"
          onChange={(id) => setDraft("default_category_id", id)}
        />
      </Field>
    </EditorModal>
  );
}
