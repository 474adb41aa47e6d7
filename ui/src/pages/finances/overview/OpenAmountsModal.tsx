// The money still expected in or out, by counterparty and due bucket; an operation marked paid
// here leaves the lists and the overview reloads.
import { createSignal, For, onMount, Show } from "solid-js";
import { dds_get_open_amounts, dds_mark_transaction_paid } from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import { CloseBar, ErrorLine, Modal } from "../shared/Modal";
import { compactAmount, exactAmount, exactMoney } from "../shared/money";
import { AGING_CHIPS, agingSums, groupKey, groupsOfChip, STATUS_LABELS, type AgingChip } from "./openAmounts";
import type { DdsOpenAmounts, OpenGroup, OpenList } from "./types";
import shared from "../shared/finance.module.css";
import styles from "./overview.module.css";

const TITLES: Record<OpenList, string> = { receivables: "Дебиторская задолженность", payables: "Кредиторская задолженность" };
const EMPTY: Record<OpenList, string> = { receivables: "Нет ожидаемых поступлений", payables: "Нет ожидаемых списаний" };

export interface OpenAmountsModalProps {
  initial: OpenList;
  onClose: () => void;
  onChanged: () => void;
}

export default function OpenAmountsModal(props: OpenAmountsModalProps) {
  const [list, setList] = createSignal<OpenList>(props.initial);
  const [data, setData] = createSignal<DdsOpenAmounts | null>(null);
  const [error, setError] = createSignal<string | null>(null);
  const [chip, setChip] = createSignal<AgingChip>("all");
  const [open, setOpen] = createSignal<ReadonlySet<string>>(new Set());

  const load = async () => {
    try {
      setData(await dds_get_open_amounts<DdsOpenAmounts>(null));
      setError(null);
    } catch (failure) {
      setError(String(failure));
    }
  };
  onMount(() => void load());

  const groups = () => data()?.[list()] ?? [];
  const sums = () => agingSums(groups());
  const shown = () => groupsOfChip(groups(), chip());

  const switchList = (next: OpenList) => {
    setList(next);
    setOpen(new Set<string>());
  };
  const toggle = (key: string) =>
    setOpen((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  const markPaid = async (id: number) => {
    try {
      await dds_mark_transaction_paid(id, null);
    } catch (failure) {
      setError(String(failure));
      return;
    }
    props.onChanged();
    await load();
  };

  return (
    <Modal title={TITLES[list()]} onClose={props.onClose} wide>
      <div class={styles.innerTabs}>
        <For each={["receivables", "payables"] as OpenList[]}>
          {(key) => (
            <button
              type="button"
              class={shared.chip}
              classList={{ [shared.chipActive]: list() === key }}
              onClick={() => switchList(key)}
            >
              {`${key === "receivables" ? "Дебиторы" : "Кредиторы"} (${data()?.[key].length ?? 0})`}
            </button>
          )}
        </For>
      </div>
      <ErrorLine text={error()} />
      <Show when={data()} fallback={<Show when={!error()}>{<div>Загрузка...</div>}</Show>}>
        <div class={styles.chips}>
          <button type="button" class={shared.chip} classList={{ [shared.chipActive]: chip() === "all" }} onClick={() => setChip("all")}>
            {`Все · ${compactAmount(sums().all, "openAmounts")} ₽`}
          </button>
          <For each={AGING_CHIPS}>
            {(entry) => (
              <button
                type="button"
                class={shared.chip}
                classList={{ [shared.chipActive]: chip() === entry.bucket }}
                style={{ "border-color": chip() === entry.bucket ? entry.tone : undefined }}
                disabled={sums()[entry.bucket] === 0}
                onClick={() => setChip(entry.bucket)}
              >
                <span class={styles.dot} style={{ background: entry.tone }} />
                {`${entry.label} · ${compactAmount(sums()[entry.bucket], "openAmounts")} ₽`}
              </button>
            )}
          </For>
        </div>
        <Show when={groups().length > 0} fallback={<div class={shared.empty}>{EMPTY[list()]}</div>}>
          <Show when={shown().length > 0} fallback={<div class={shared.empty}>Нет операций в выбранной группе</div>}>
            <For each={shown()}>
              {(group) => (
                <OpenGroupBlock
                  group={group}
                  open={open().has(groupKey(list(), group))}
                  onToggle={() => toggle(groupKey(list(), group))}
                  onPaid={(id) => void markPaid(id)}
                />
              )}
            </For>
          </Show>
        </Show>
      </Show>
      <CloseBar onClose={props.onClose} />
    </Modal>
  );
}

function OpenGroupBlock(props: { group: OpenGroup; open: boolean; onToggle: () => void; onPaid: (id: number) => void }) {
  const group = () => props.group;
  return (
    <div class={styles.openGroup} data-testid="open-group">
      <button type="button" class={styles.groupHeader} classList={{ [styles.groupOverdue]: group().overdue > 0 }} onClick={() => props.onToggle()}>
        <span>{props.open ? "▼" : "▶"}</span>
        <span class={styles.groupName}>
          {group().name}
          {group().inn ? ` · ИНН ${group().inn}` : ""}
          {` · ${group().count} оп.`}
        </span>
        <Show when={group().overdue > 0}>
          <span class={styles.tagOverdue}>{`Просрочено ${compactAmount(group().overdue, "openAmounts")}`}</span>
        </Show>
        <Show when={group().due_7d > 0}>
          <span class={styles.tag}>{`≤7д ${compactAmount(group().due_7d, "openAmounts")}`}</span>
        </Show>
        <Show when={group().due_30d > 0}>
          <span class={styles.tag}>{`8–30д ${compactAmount(group().due_30d, "openAmounts")}`}</span>
        </Show>
        <b class={styles.groupTotal}>{exactMoney(group().total)}</b>
      </button>
      <Show when={props.open}>
        <table class={shared.table}>
          <thead>
            <tr>
              <th>Ожидается</th>
              <th>Зарегист.</th>
              <th class={shared.number}>Сумма, ₽</th>
              <th>Статус</th>
              <th>Счёт</th>
              <th>Описание</th>
              <th>Действия</th>
            </tr>
          </thead>
          <tbody>
            <For each={group().transactions}>
              {(tx) => (
                <tr>
                  <td>
                    {tx.expected_date || <span class={shared.muted}>—</span>}
                    <Show when={tx.days_to_due > 0}>
                      <span class={shared.expense}>{` (${tx.days_to_due} дн.)`}</span>
                    </Show>
                  </td>
                  <td>{tx.date}</td>
                  <td class={shared.number}>{exactAmount(tx.amount)}</td>
                  <td>{STATUS_LABELS[tx.payment_status] ?? tx.payment_status}</td>
                  <td>{tx.account_name || "—"}</td>
                  <td>
                    <span class={shared.cut} style={{ "max-width": "280px" }} title={tx.description ?? ""}>
                      {tx.description || "—"}
                    </span>
                  </td>
                  <td>
                    <button type="button" class={controls.button} onClick={() => props.onPaid(tx.id)}>
                      ✓ Оплачено
                    </button>
                  </td>
                </tr>
              )}
            </For>
          </tbody>
        </table>
      </Show>
    </div>
  );
}
