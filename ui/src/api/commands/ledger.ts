// Cash-flow ledger and bank statements.
import { invoke } from "../client";
import type { Bytes, Integer, Optional, Row, Text } from "./types";

export const dds_get_accounts = <T = unknown>() => invoke<T>("dds_get_accounts");
export const dds_save_account = (account: Row) => invoke<Integer>("dds_save_account", { account });
export const dds_delete_account = (id: Integer) => invoke<null>("dds_delete_account", { id });
export const dds_get_categories = <T = unknown>() => invoke<T>("dds_get_categories");
export const dds_save_category = (category: Row) => invoke<Integer>("dds_save_category", { category });
export const dds_delete_category = (id: Integer) => invoke<null>("dds_delete_category", { id });
export const dds_get_counterparties = <T = unknown>() => invoke<T>("dds_get_counterparties");
export const dds_save_counterparty = (counterparty: Row) => invoke<Integer>("dds_save_counterparty", { counterparty });
export const dds_delete_counterparty = (id: Integer) => invoke<null>("dds_delete_counterparty", { id });
export const dds_list_transactions = <T = unknown>(filter: Optional<Row> = null) =>
  invoke<T>("dds_list_transactions", { filter });
export const dds_journal_page = <T = unknown>(filter: Optional<Row>, after: Optional<Row> = null, before: Optional<Row> = null) =>
  invoke<T>("dds_journal_page", { filter, after, before });
export const dds_journal_totals = <T = unknown>(filter: Optional<Row> = null) => invoke<T>("dds_journal_totals", { filter });
export const dds_save_transaction = <T = unknown>(tx: Row) => invoke<T>("dds_save_transaction", { tx });
export const dds_delete_transaction = (id: Integer) => invoke<null>("dds_delete_transaction", { id });
export const dds_clear_data = () => invoke<Integer>("dds_clear_data");
export const dds_preview_statement = <T = unknown>(fileBytes: Bytes, bank: Text, limit: Optional<Integer> = null) =>
  invoke<T>("dds_preview_statement", { fileBytes, bank, limit });
export const dds_statement_rows = <T = unknown>(previewId: Text, offset: Integer, limit: Optional<Integer> = null) =>
  invoke<T>("dds_statement_rows", { previewId, offset, limit });
export const dds_import_kept_statement = <T = unknown>(previewId: Text, accountId: Integer, choices: Row[]) =>
  invoke<T>("dds_import_kept_statement", { previewId, accountId, choices });
export const dds_preview_import_rows = <T = unknown>(rows: Row[]) => invoke<T>("dds_preview_import_rows", { rows });
export const dds_commit_import_rows = <T = unknown>(rows: Row[], fileBytes: Bytes, fileName: Text) =>
  invoke<T>("dds_commit_import_rows", { rows, fileBytes, fileName });
export const dds_get_mapping_rules = <T = unknown>() => invoke<T>("dds_get_mapping_rules");
export const dds_save_mapping_rule = <T = unknown>(rule: Row) => invoke<T>("dds_save_mapping_rule", { rule });
export const dds_delete_mapping_rule = (id: Integer) => invoke<null>("dds_delete_mapping_rule", { id });
export const dds_reclassify_transactions = (onlyUncategorized = true) =>
  invoke<Integer>("dds_reclassify_transactions", { onlyUncategorized });

export type GroupBy = "week" | "month" | "quarter" | "year";

export const dds_get_overview = <T = unknown>(dateFrom: Text, dateTo: Text, groupBy: GroupBy = "month") =>
  invoke<T>("dds_get_overview", { dateFrom, dateTo, groupBy });
export const dds_get_pnl = <T = unknown>(dateFrom: Text, dateTo: Text, groupBy: GroupBy = "month") =>
  invoke<T>("dds_get_pnl", { dateFrom, dateTo, groupBy });
export const dds_get_open_amounts = <T = unknown>(asOfDate: Optional<Text> = null) =>
  invoke<T>("dds_get_open_amounts", { asOfDate });
export const dds_mark_transaction_paid = (id: Integer, paidDate: Optional<Text> = null) =>
  invoke<null>("dds_mark_transaction_paid", { id, paidDate });
export const dds_get_accounts_overview = <T = unknown>(dateFrom: Text, dateTo: Text, groupBy: GroupBy = "month") =>
  invoke<T>("dds_get_accounts_overview", { dateFrom, dateTo, groupBy });
