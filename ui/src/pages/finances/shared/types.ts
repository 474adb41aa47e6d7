// The ledger's rows and reports as the native commands answer them (snake_case fields).
import type { GroupBy } from "../../../api/commands";

export type { GroupBy };
export type Direction = "income" | "expense" | "transfer";
export type FlowType = Direction | "tax";
export type AccountType = "bank" | "cash" | "fund";

export interface DdsAccountRow {
  id?: number;
  name: string;
  account_num: string | null;
  bank_bic: string | null;
  acc_type: AccountType;
  sort_order: number;
  is_active: boolean;
}

export interface DdsCategoryRow {
  id?: number;
  parent_id: number | null;
  name: string;
  flow_type: FlowType | null;
  pnl_group: string | null;
  sort_order: number;
}

export interface DdsCounterpartyRow {
  id?: number;
  name: string;
  inn: string | null;
  cp_type: string;
  default_category_id: number | null;
}

export interface DdsMappingRuleRow {
  id?: number;
  match_field: string;
  match_value: string;
  category_id: number | null;
  priority: number;
  category_name?: string | null;
}

export interface DdsTransactionRow {
  id: number;
  date: string;
  direction: string;
  amount: number;
  account_id: number | null;
  to_account_id: number | null;
  category_id: number | null;
  counterparty_id: number | null;
  description: string | null;
  payment_status: string;
  expected_date: string | null;
  doc_number: string | null;
  comment: string | null;
  source: string | null;
  account_name?: string | null;
  to_account_name?: string | null;
  category_name?: string | null;
  counterparty_name?: string | null;
  [field: string]: unknown;
}

/** The filter of `dds_list_transactions`; a null key sets no condition. */
export type DdsTransactionFilter = {
  date_from: string | null;
  date_to: string | null;
  direction: string | null;
  account_id: number | null;
  category_id: number | null;
  counterparty_id: number | null;
  search: string | null;
  limit: number | null;
  offset: number | null;
};

export const NO_FILTER: DdsTransactionFilter = {
  date_from: null,
  date_to: null,
  direction: null,
  account_id: null,
  category_id: null,
  counterparty_id: null,
  search: null,
  limit: null,
  offset: null,
};
