// The tab "По счетам": totals, one card per account and virtual fund, and the per-bucket breakdown
// of the selected account.
import { createSignal, For, Show } from "solid-js";
import { dds_get_accounts_overview } from "../../../api/commands";
import controls from "../../../shared/controls.module.css";
import { bucketLabel } from "../shared/buckets";
import { compactAmount, exactMoney, MINUS, signedCompact } from "../shared/money";
import { createPeriodReport } from "../shared/periodReport";
import ReportFrame from "../shared/ReportFrame";
import AccountCard from "./AccountCard";
import { accountIcon, netFlow, netTone, type AccountOverview, type BreakdownRow, type DdsAccountsOverview } from "./accounts";
import shared from "../shared/finance.module.css";
import styles from "./accounts.module.css";

const TONES = { good: shared.good, bad: shared.bad, secondary: shared.secondary };

function FlowCell(props: { amount: number; sign: "+" | typeof MINUS }) {
  return (
    <td class={`${shared.number} ${props.amount > 0 ? (props.sign === "+" ? shared.income : shared.expense) : shared.muted}`}>
      {props.amount > 0 ? props.sign + compactAmount(props.amount, "accounts") : "—"}
    </td>
  );
}

export default function AccountsTab() {
  const report = createPeriodReport("quarter", (from, to, groupBy) => dds_get_accounts_overview<DdsAccountsOverview>(from, to, groupBy));
  const [selectedId, setSelectedId] = createSignal<number | null>(null);

  const accounts = () => report.result()?.accounts ?? [];
  const operating = () => accounts().filter((account) => account.acc_type === "bank" || account.acc_type === "cash");
  const funds = () => accounts().filter((account) => account.acc_type === "fund");
  const selected = () => accounts().find((account) => account.account_id === selectedId());
  const choose = (id: number) => setSelectedId((current) => (current === id ? null : id));

  const cards = (list: AccountOverview[]) => (
    <div class={shared.grid}>
      <For each={list}>
        {(account) => <AccountCard account={account} selected={selectedId() === account.account_id} onClick={() => choose(account.account_id)} />}
      </For>
    </div>
  );

  const BreakdownLine = (props: { row: BreakdownRow }) => {
    const net = () => netFlow(props.row);
    return (
      <tr>
        <td>{bucketLabel(props.row.bucket, report.period().groupBy)}</td>
        <FlowCell amount={props.row.income} sign="+" />
        <FlowCell amount={props.row.expense} sign={MINUS} />
        <FlowCell amount={props.row.transfer_in} sign="+" />
        <FlowCell amount={props.row.transfer_out} sign={MINUS} />
        <td class={`${shared.number} ${TONES[netTone(net())]}`}>{signedCompact(net(), "accounts")}</td>
        <td class={shared.number}>{compactAmount(props.row.ending_balance, "accounts")} ₽</td>
      </tr>
    );
  };

  return (
    <ReportFrame report={report}>
      {(overview) => (
          <>
            <div class={shared.grid}>
              <div class={styles.total}>
                <span class={styles.totalTitle}>Операционный баланс</span>
                <span class={shared.sectionNote}>Банки + касса</span>
                <b classList={{ [shared.expense]: overview().total_balance_operating < 0 }}>{exactMoney(overview().total_balance_operating)}</b>
              </div>
              <div class={styles.total}>
                <span class={styles.totalTitle}>Фонды</span>
                <span class={shared.sectionNote}>Резервы и целевые накопления</span>
                <b>{exactMoney(overview().total_balance_funds)}</b>
              </div>
              <div class={`${styles.total} ${styles.totalMain}`}>
                <span class={styles.totalTitle}>Всего</span>
                <span class={shared.sectionNote}>По всем счетам</span>
                <b class={overview().total_balance >= 0 ? shared.income : shared.expense}>{exactMoney(overview().total_balance)}</b>
              </div>
            </div>

            <section class={shared.section}>
              <h3 class={shared.sectionTitle}>Банковские счета и касса</h3>
              <p class={shared.sectionNote}>Нажмите на карточку, чтобы увидеть помесячную детализацию.</p>
              <Show when={operating().length > 0} fallback={<div class={shared.empty}>Нет счетов</div>}>
                {cards(operating())}
              </Show>
            </section>

            <Show when={funds().length > 0}>
              <section class={shared.section}>
                <h3 class={shared.sectionTitle}>Фонды</h3>
                <p class={shared.sectionNote}>Виртуальные накопления. Пополняются переводами со счетов.</p>
                {cards(funds())}
              </section>
            </Show>

            <Show when={selected()}>
              {(account) => (
                <section class={shared.section} data-testid="breakdown">
                  <div class={shared.sectionHeader}>
                    <div>
                      <h3 class={shared.sectionTitle}>{`${accountIcon(account().acc_type, account().name)} ${account().name} · Детализация`}</h3>
                      <p class={shared.sectionNote}>
                        {`Текущий баланс: ${exactMoney(account().balance)}`}
                        {account().account_num ? ` · Счёт: ${account().account_num}` : ""}
                        {account().bank_bic ? ` · БИК: ${account().bank_bic}` : ""}
                      </p>
                    </div>
                    <button type="button" class={controls.button} onClick={() => setSelectedId(null)}>
                      Свернуть
                    </button>
                  </div>
                  <div class={shared.tableWrap}>
                    <table class={shared.table}>
                      <thead>
                        <tr>
                          <th>Период</th>
                          <th class={shared.number}>Поступления</th>
                          <th class={shared.number}>Списания</th>
                          <th class={shared.number}>Перевод ↓</th>
                          <th class={shared.number}>Перевод ↑</th>
                          <th class={shared.number}>Чистый поток</th>
                          <th class={shared.number}>Баланс на конец</th>
                        </tr>
                      </thead>
                      <tbody>
                        <For
                          each={account().monthly_breakdown}
                          fallback={
                            <tr>
                              <td colSpan={7} class={shared.empty}>
                                Нет движения за период
                              </td>
                            </tr>
                          }
                        >
                          {(row) => <BreakdownLine row={row} />}
                        </For>
                      </tbody>
                    </table>
                  </div>
                </section>
              )}
            </Show>
          </>
      )}
    </ReportFrame>
  );
}
