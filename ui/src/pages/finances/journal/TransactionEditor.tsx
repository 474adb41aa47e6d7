// The modal that creates or edits one operation.
import { For, Show } from "solid-js";
import { createStore } from "solid-js/store";
import { dds_save_transaction } from "../../../api/commands";
import CategorySelect from "../shared/CategorySelect";
import { EditorModal, Field } from "../shared/Modal";
import type { DdsAccountRow, DdsCategoryRow, DdsCounterpartyRow, DdsTransactionRow, FlowType } from "../shared/types";
import { formTransaction, initialForm, PAYMENT_STATUSES, validateForm } from "./transactionForm";

export interface TransactionEditorProps {
  row: DdsTransactionRow | null;
  accounts: DdsAccountRow[];
  categories: DdsCategoryRow[];
  counterparties: DdsCounterpartyRow[];
  onSaved: () => void;
  onClose: () => void;
}

const DIRECTIONS = [
  { value: "income", label: "Поступление" },
  { value: "expense", label: "Списание" },
  { value: "transfer", label: "Перевод" },
];

const idOrNull = (value: string): number | null => (value === "" ? null : Number(value));

export default function TransactionEditor(props: TransactionEditorProps) {
  const [form, setForm] = createStore(initialForm(props.row, props.accounts));
  const active = () => props.accounts.filter((account) => account.is_active);
  const transfer = () => form.direction === "transfer";

  return (
    <EditorModal
      title={props.row ? "Редактирование операции" : "Новая операция"}
      onClose={props.onClose}
      onSaved={props.onSaved}
      validate={() => validateForm(form)}
      save={() => dds_save_transaction(formTransaction(form, props.row))}
    >
      <Field label="Дата">
        <input type="date" value={form.date} onInput={(event) => setForm("date", event.currentTarget.value)} />
      </Field>
      <Field label="Направление">
        <select value={form.direction} onChange={(event) => setForm({ direction: event.currentTarget.value, categoryId: null })}>
          <For each={DIRECTIONS}>
            {(option) => (
              <option value={option.value} selected={form.direction === option.value}>
                {option.label}
              </option>
            )}
          </For>
        </select>
      </Field>
      <Field label="Сумма ₽">
        <input type="text" inputmode="decimal" placeholder="0,00" value={form.amount} onInput={(event) => setForm("amount", event.currentTarget.value)} />
      </Field>
      <Field label={transfer() ? "Со счёта" : "Счёт"}>
        <select value={form.accountId ?? ""} onChange={(event) => setForm("accountId", idOrNull(event.currentTarget.value))}>
          <option value="">— выберите —</option>
          <For each={active()}>
            {(account) => (
              <option value={String(account.id)} selected={form.accountId === account.id}>
                {account.name}
              </option>
            )}
          </For>
        </select>
      </Field>
      <Show
        when={transfer()}
        fallback={
          <Field label="Категория">
            <CategorySelect
              categories={props.categories}
              value={form.categoryId}
              flow={form.direction as FlowType}
              label="Категория"
              onChange={(id) => setForm("categoryId", id)}
            />
          </Field>
        }
      >
        <Field label="На счёт">
          <select value={form.toAccountId ?? ""} onChange={(event) => setForm("toAccountId", idOrNull(event.currentTarget.value))}>
            <option value="">— выберите —</option>
            <For each={active().filter((account) => account.id !== form.accountId)}>
              {(account) => (
                <option value={String(account.id)} selected={form.toAccountId === account.id}>
                  {account.name}
                </option>
              )}
            </For>
          </select>
        </Field>
      </Show>
      <Field label="Контрагент">
        <select value={form.counterpartyId ?? ""} onChange={(event) => setForm("counterpartyId", idOrNull(event.currentTarget.value))}>
          <option value="">— не указан —</option>
          <For each={props.counterparties}>
            {(counterparty) => (
              <option value={String(counterparty.id)} selected={form.counterpartyId === counterparty.id}>
                {counterparty.name}
              </option>
            )}
          </For>
        </select>
      </Field>
      <Field label="№ документа">
        <input type="text" value={form.docNumber} onInput={(event) => setForm("docNumber", event.currentTarget.value)} />
      </Field>
      <Field label="Статус оплаты">
        <select value={form.paymentStatus} onChange={(event) => setForm("paymentStatus", event.currentTarget.value)}>
          <For each={PAYMENT_STATUSES}>
            {(option) => (
              <option value={option.value} selected={form.paymentStatus === option.value}>
                {option.label}
              </option>
            )}
          </For>
        </select>
      </Field>
      <Field label="Ожидаемая дата">
        <input type="date" value={form.expectedDate} onInput={(event) => setForm("expectedDate", event.currentTarget.value)} />
      </Field>
      <Field label="Назначение / описание" wide>
        <textarea
          rows={3}
          placeholder="Например: Оплата за услуги по договору №..."
          value={form.description}
          onInput={(event) => setForm("description", event.currentTarget.value)}
        />
      </Field>
      <Field label="Комментарий" wide>
        <input type="text" value={form.comment} onInput={(event) => setForm("comment", event.currentTarget.value)} />
      </Field>
    </EditorModal>
  );
}
