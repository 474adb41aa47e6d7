// The tab "Обзор": headline figures against the previous period, the cash flow, the expense
// structure, the largest counterparties and the open amounts.
import { createSignal, Show } from "solid-js";
import { dds_get_overview } from "../../../api/commands";
import { countRu } from "../../../shared/plural";
import { signedAmount } from "../shared/directions";
import { createPeriodReport } from "../shared/periodReport";
import ReportFrame from "../shared/ReportFrame";
import CashFlowChart from "./CashFlowChart";
import { expenseCenterLabel } from "./chartOptions";
import CounterpartyFlowBars from "./CounterpartyFlowBars";
import ExpenseStructureChart from "./ExpenseStructureChart";
import FinanceKpiCard from "./FinanceKpiCard";
import OpenAmountsModal from "./OpenAmountsModal";
import type { DdsOverview, OpenList } from "./types";
import shared from "../shared/finance.module.css";
import styles from "./overview.module.css";

const counterparties = (count: number) => countRu(count, "контрагент", "контрагента", "контрагентов");

export default function FinanceOverviewTab() {
  const report = createPeriodReport("quarter", (from, to, groupBy) => dds_get_overview<DdsOverview>(from, to, groupBy));
  const [openList, setOpenList] = createSignal<OpenList | null>(null);

  return (
    <>
      <ReportFrame
        report={report}
        underBar={
          <Show when={report.result()?.prev_from}>
            <div class={shared.compare}>{`Сравнение: ${report.result()!.prev_from} — ${report.result()!.prev_to ?? ""}`}</div>
          </Show>
        }
      >
        {(overview) => (
          <>
            <div class={shared.grid}>
              <FinanceKpiCard label="Баланс" icon="💰" value={overview().kpi.balance} previous={overview().kpi.balance_prev} sparkline={overview().sparkline_balance} tone="neutral" />
              <FinanceKpiCard label="Поступления" icon="📈" value={overview().kpi.income} previous={overview().kpi.income_prev} sparkline={overview().sparkline_income} tone="income" />
              <FinanceKpiCard label="Списания" icon="📉" value={overview().kpi.expense} previous={overview().kpi.expense_prev} sparkline={overview().sparkline_expense} tone="expense" inverted />
              <FinanceKpiCard label="Чистый поток" icon="📊" value={overview().kpi.net} previous={overview().kpi.net_prev} sparkline={overview().sparkline_net} tone="neutral" />
            </div>

            <section class={shared.section}>
              <h3 class={shared.sectionTitle}>Денежный поток</h3>
              <p class={shared.sectionNote}>Поступления (зелёные столбцы) и списания (красные) по периодам; линия — накопительный баланс.</p>
              <Show when={overview().timeseries.length > 0} fallback={<div class={shared.empty}>Нет данных за выбранный период</div>}>
                <CashFlowChart rows={overview().timeseries} groupBy={report.period().groupBy} />
              </Show>
            </section>

            <div class={shared.pair}>
              <section class={shared.section}>
                <h3 class={shared.sectionTitle}>Структура расходов</h3>
                <p class={shared.sectionNote}>Топ-8 категорий списаний за период</p>
                <Show when={overview().expense_by_category.length > 0} fallback={<div class={shared.empty}>Нет списаний за период</div>}>
                  <ExpenseStructureChart rows={overview().expense_by_category} centerLabel={expenseCenterLabel(overview().expense_by_category)} />
                </Show>
              </section>
              <section class={shared.section}>
                <h3 class={shared.sectionTitle}>Топ контрагентов</h3>
                <p class={shared.sectionNote}>Чистый поток: поступления − списания · общая шкала</p>
                <CounterpartyFlowBars rows={overview().top_counterparties} />
              </section>
            </div>

            <div class={shared.pair}>
              <button type="button" class={styles.openCard} onClick={() => setOpenList("receivables")}>
                <span class={styles.openTitle}>Дебиторская задолженность</span>
                <span class={shared.sectionNote}>Ожидаемые поступления · нажмите для детализации</span>
                <span class={`${styles.openValue} ${shared.income}`}>{`${signedAmount("income", overview().receivables.amount)} ₽`}</span>
                <span class={shared.muted}>{`${counterparties(overview().receivables.count)} →`}</span>
              </button>
              <button type="button" class={styles.openCard} onClick={() => setOpenList("payables")}>
                <span class={styles.openTitle}>Кредиторская задолженность</span>
                <span class={shared.sectionNote}>Ожидаемые списания · нажмите для детализации</span>
                <span class={`${styles.openValue} ${shared.expense}`}>{`${signedAmount("expense", overview().payables.amount)} ₽`}</span>
                <span class={shared.muted}>{`${counterparties(overview().payables.count)} →`}</span>
              </button>
            </div>
          </>
        )}
      </ReportFrame>
      <Show when={openList()}>
        {(list) => <OpenAmountsModal initial={list()} onClose={() => setOpenList(null)} onChanged={() => void report.reload()} />}
      </Show>
    </>
  );
}
