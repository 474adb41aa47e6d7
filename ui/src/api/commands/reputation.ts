// Reputation: reviews, questions, ratings and their synchronisation.
import { invoke } from "../client";
import type { Row, Text } from "./types";

export const sync_reputation_now = <T = unknown>() => invoke<T>("sync_reputation_now");
export const list_reviews = <T = unknown>(filter: Row) => invoke<T>("list_reviews", { filter });
export const count_reviews = (filter: Row) => invoke<number>("count_reviews", { filter });
export const get_review_details = <T = unknown>(id: Text) => invoke<T | null>("get_review_details", { id });
export const get_reviews_summary = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_reviews_summary", { dateFrom, dateTo });
export const get_rating_trend = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_rating_trend", { dateFrom, dateTo });
export const list_questions = <T = unknown>(filter: Row) => invoke<T>("list_questions", { filter });
export const get_reputation_overview = <T = unknown>() => invoke<T>("get_reputation_overview");
export const get_reputation_insights = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_reputation_insights", { dateFrom, dateTo });
export const get_product_health = <T = unknown>(dateFrom: Text, dateTo: Text) =>
  invoke<T>("get_product_health", { dateFrom, dateTo });
export const get_review_backlog = <T = unknown>() => invoke<T>("get_review_backlog");
export const get_reputation_polling_flag = () =>
  invoke<{ has_new_feedbacks: boolean; has_new_questions: boolean }>("get_reputation_polling_flag");
