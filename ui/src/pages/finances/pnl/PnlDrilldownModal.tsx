// The operations behind one P&L figure, loaded once and narrowed in the interface.
import { createSignal, For, onMount, Show } from "solid-js";
import { dds_list_transactions } from "../../../api/commands";
import { CloseBar, ErrorLine, Modal } from "../shared/Modal";
import { exactAmount, exactMoney, MINUS } from "../shared/money";
import type { DdsTransactionRow } from "../shared/types";
import { drilldownFilter, drilldownRows, drilldownTotals, type DrilldownContext } from "./pnl";
import shared from "../shared/finance.module.css";
import styles from "./pnl.module.css";

export default function PnlDrilldownModal(props: { context: DrilldownContext; onClose: () => void }) {
  const [rows, setRows] = createSignal<DdsTransactionRow[] | null>(null);
  const [error, setError] = createSignal<string | null>(null);

  onMount(async () => {
    try {
      setRows(drilldownRows(await dds_list_transactions<DdsTransactionRow[]>(drilldownFilter(props.context)), props.context));
    } catch (failure) {
      setError(String(failure));
    }
  });

  const totals = () => drilldownTotals(rows() ?? []);

  return (
    <Modal title={props.context.title} onClose={props.onClose} wide>
      <div class={shared.muted} data-testid="drilldown-line">
        {`Период: ${props.context.dateFrom} — ${props.context.dateTo} • Операций: ${rows()?.length ?? 0}`}
        <Show when={totals().income > 0}>
          <span class={shared.income}>{` • Поступления: ${exactMoney(totals().income)}`}</span>
        </Show>
        <Show when={totals().other > 0}>
          <span class={shared.expense}>{` • Списания: ${exactMoney(totals().other)}`}</span>
        </Show>
      </div>
      <ErrorLine text={error()} />
      <Show when={rows()} fallback={<Show when={!error()}>{<div>Загрузка...</div>}</Show>}>
        {(list) => (
          <Show when={list().length > 0} fallback={<div class={shared.empty}>Нет операций</div>}>
            <div class={`${shared.tableWrap} ${styles.drillTable}`}>
              <table class={shared.table}>
                <thead>
                  <tr>
                    <th>Дата</th>
                    <th>Тип</th>
                    <th class={shared.number}>Сумма, ₽</th>
                    <th>Категория</th>
                    <th>Контрагент</th>
                    <th>Назначение</th>
                  </tr>
                </thead>
                <tbody>
                  <For each={list()}>
                    {(row) => {
                      const income = row.direction === "income";
                      return (
                        <tr>
                          <td>{row.date}</td>
                          <td>
                            {income ? <span class={shared.badge}>↓ Пост.</span> : row.direction === "expense" ? <span class={shared.badge}>↑ Спис.</span> : null}
                          </td>
                          <td class={`${shared.number} ${income ? shared.income : shared.expense}`}>{(income ? "+" : MINUS) + exactAmount(row.amount)}</td>
                          <td>{row.category_name || <span class={shared.muted}>Без категории</span>}</td>
                          <td>{row.counterparty_name || "—"}</td>
                          <td>
                            <span class={shared.cut} title={row.description ?? ""}>
                              {row.description || "—"}
                            </span>
                          </td>
                        </tr>
                      );
                    }}
                  </For>
                </tbody>
              </table>
            </div>
          </Show>
        )}
      </Show>
      <CloseBar onClose={props.onClose} />
    </Modal>
  );
}
