// The answers of `dds_get_overview` and `dds_get_open_amounts`, fields the overview reads.
export interface OverviewKpi {
  balance: number;
  income: number;
  expense: number;
  net: number;
  balance_prev: number | null;
  income_prev: number | null;
  expense_prev: number | null;
  net_prev: number | null;
}

export interface TimeseriesRow {
  bucket: string;
  income: number;
  expense: number;
  net?: number;
  cumulative_balance: number;
}

export interface CategoryShare {
  category_name: string;
  amount: number;
  percent: number;
}

export interface CounterpartyFlow {
  name: string;
  income: number;
  expense: number;
}

export interface OpenTotal {
  amount: number;
  count: number;
}

export interface DdsOverview {
  kpi: OverviewKpi;
  sparkline_balance: number[];
  sparkline_income: number[];
  sparkline_expense: number[];
  sparkline_net: number[];
  timeseries: TimeseriesRow[];
  expense_by_category: CategoryShare[];
  top_counterparties: CounterpartyFlow[];
  receivables: OpenTotal;
  payables: OpenTotal;
  prev_from: string | null;
  prev_to: string | null;
}

export type AgingBucket = "overdue" | "due_7d" | "due_30d" | "later";
export type OpenList = "receivables" | "payables";

export interface OpenTransaction {
  id: number;
  date: string;
  expected_date: string | null;
  amount: number;
  payment_status: string;
  account_name: string | null;
  description: string | null;
  doc_number?: string | null;
  aging_bucket: AgingBucket;
  days_to_due: number;
}

export interface OpenGroup {
  counterparty_id: number | null;
  name: string;
  inn: string | null;
  count: number;
  total: number;
  overdue: number;
  due_7d: number;
  due_30d: number;
  later: number;
  transactions: OpenTransaction[];
}

export interface DdsOpenAmounts {
  receivables: OpenGroup[];
  payables: OpenGroup[];
}
