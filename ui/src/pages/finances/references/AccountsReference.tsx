// Accounts: banks, cash desks and virtual funds.
import { createSignal, For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import { dds_delete_account, dds_get_accounts, dds_save_account } from "../../../api/commands";
import { ChoiceSelect } from "../shared/Choice";
import { EditorModal, Field } from "../shared/Modal";
import type { AccountType, DdsAccountRow } from "../shared/types";
import { createReferenceList } from "./referenceList";
import { accountPayload, ACCOUNT_TYPES, labelOf, nameProblem, newAccount } from "./references";
import { EmptyRow, ReferenceSection, RowActions } from "./ReferenceSection";
import shared from "../shared/finance.module.css";

export default function AccountsReference() {
  const list = createReferenceList(
    () => dds_get_accounts<DdsAccountRow[]>(),
    dds_delete_account,
    "Удалить счёт? Операции на этом счёте потеряют привязку.",
  );
  const [editing, setEditing] = createSignal<DdsAccountRow | null>(null);
  const accounts = () => list.data() ?? [];

  return (
    <ReferenceSection
      title="Счета"
      note="Банковские счета, кассы и виртуальные фонды для учёта операций."
      newLabel="+ Новый счёт"
      onNew={() => setEditing(newAccount(accounts()))}
      error={list.error()}
      dialog={
        <Show when={editing()}>
          {(account) => <AccountEditor account={account()} onSaved={() => void list.reload()} onClose={() => setEditing(null)} />}
        </Show>
      }
    >
      <thead>
        <tr>
          <th>#</th>
          <th>Название</th>
          <th>Тип</th>
          <th>Номер счёта</th>
          <th>БИК</th>
          <th>Активен</th>
          <th>Действия</th>
        </tr>
      </thead>
      <tbody>
        <For each={accounts()}>
          {(account) => (
            <tr>
              <td class={shared.muted}>{account.sort_order}</td>
              <td>
                <b>{account.name}</b>
              </td>
              <td>{labelOf(ACCOUNT_TYPES, account.acc_type)}</td>
              <td class={shared.mono}>{account.account_num ?? ""}</td>
              <td class={shared.mono}>{account.bank_bic ?? ""}</td>
              <td>{account.is_active ? "✓" : "—"}</td>
              <td>
                <RowActions onEdit={() => setEditing({ ...account })} onDelete={() => list.remove(account.id!)} />
              </td>
            </tr>
          )}
        </For>
        <EmptyRow when={accounts().length === 0 && !list.loading()} columns={7} text="Нет счетов" />
      </tbody>
    </ReferenceSection>
  );
}

function AccountEditor(props: { account: DdsAccountRow; onSaved: () => void; onClose: () => void }) {
  const [draft, setDraft] = createStore({ ...props.account });
  return (
    <EditorModal
      title={props.account.id === undefined ? "Новый счёт" : "Редактирование счёта"}
      onClose={props.onClose}
      onSaved={props.onSaved}
      validate={() => nameProblem(draft.name)}
      save={() => dds_save_account(accountPayload(draft))}
    >
      <Field label="Название" wide>
        <input type="text" value={draft.name} onInput={(event) => setDraft("name", event.currentTarget.value)} />
      </Field>
      <Field label="Тип">
        <ChoiceSelect labels={ACCOUNT_TYPES} value={draft.acc_type} onChange={(type) => setDraft("acc_type", type as AccountType)} />
      </Field>
      <Field label="Порядок">
        <input type="number" value={draft.sort_order} onInput={(event) => setDraft("sort_order", Number(event.currentTarget.value))} />
      </Field>
      <Field label="Номер счёта">
        <input type="text" value={draft.account_num ?? ""} onInput={(event) => setDraft("account_num", event.currentTarget.value)} />
      </Field>
      <Field label="БИК">
        <input type="text" value={draft.bank_bic ?? ""} onInput={(event) => setDraft("bank_bic", event.currentTarget.value)} />
      </Field>
      <label>
        <input type="checkbox" checked={draft.is_active} onChange={(event) => setDraft("is_active", event.currentTarget.checked)} /> Активный
      </label>
    </EditorModal>
  );
}
