// The modal that creates or edits one operation.
import { Show } from "solid-js";
import { createStore } from "solid-js/store";
import { dds_save_transaction } from "../../../api/commands";
import CategorySelect from "../shared/CategorySelect";
import { ChoiceSelect, IdSelect } from "../shared/Choice";
import { OPERATION_LABELS } from "../shared/directions";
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
        <ChoiceSelect labels={OPERATION_LABELS} value={form.direction} onChange={(direction) => setForm({ direction, categoryId: null })} />
      </Field>
      <Field label="Сумма ₽">
        <input type="text" inputmode="decimal" placeholder="0,00" value={form.amount} onInput={(event) => setForm("amount", event.currentTarget.value)} />
      </Field>
      <Field label={transfer() ? "Со счёта" : "Счёт"}>
        <IdSelect items={active()} empty="— выберите —" value={form.accountId} onChange={(id) => setForm("accountId", id)} />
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
          <IdSelect
            items={active().filter((account) => account.id !== form.accountId)}
            empty="— выберите —"
            value={form.toAccountId}
            onChange={(id) => setForm("toAccountId", id)}
          />
        </Field>
      </Show>
      <Field label="Контрагент">
        <IdSelect items={props.counterparties} empty="— не указан —" value={form.counterpartyId} onChange={(id) => setForm("counterpartyId", id)} />
      </Field>
      <Field label="№ документа">
        <input type="text" value={form.docNumber} onInput={(event) => setForm("docNumber", event.currentTarget.value)} />
      </Field>
      <Field label="Статус оплаты">
        <ChoiceSelect labels={PAYMENT_STATUSES} value={form.paymentStatus} onChange={(status) => setForm("paymentStatus", status)} />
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
