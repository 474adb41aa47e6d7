// Compliance: penalties, measurements, deductions, labelling and anti-fraud orders.
import { invoke } from "../client";
import type { Text } from "./types";

export const sync_compliance_now = <T = unknown>(dateFromIso: Text, dateToIso: Text, dateFromYmd: Text, dateToYmd: Text) =>
  invoke<T>("sync_compliance_now", { dateFromIso, dateToIso, dateFromYmd, dateToYmd });
export const list_penalties = <T = unknown>(dateFrom: Text, dateTo: Text) => invoke<T>("list_penalties", { dateFrom, dateTo });
export const list_warehouse_measurements = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("list_warehouse_measurements", { dateFrom, dateTo });
export const list_deductions = <T = unknown>(dateFrom: Text, dateTo: Text) => invoke<T>("list_deductions", { dateFrom, dateTo });
export const list_goods_labeling = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("list_goods_labeling", { dateFrom, dateTo });
export const list_antifraud_orders = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("list_antifraud_orders", { dateFrom, dateTo });
export const get_compliance_summary = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_compliance_summary", { dateFrom, dateTo });
