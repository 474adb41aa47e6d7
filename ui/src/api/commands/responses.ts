// Automatic responses: rules, template groups and variants, the queue, the decision log.
import { invoke } from "../client";
import type { Integer, Row, Text } from "./types";

export const preview_bulk_queue = <T = unknown>(ratingMin: Integer, ratingMax: Integer) =>
  invoke<T>("preview_bulk_queue", { ratingMin, ratingMax });
export const bulk_queue_answers = <T = unknown>(ratingMin: Integer, ratingMax: Integer) =>
  invoke<T>("bulk_queue_answers", { ratingMin, ratingMax });
export const get_response_rules = <T = unknown>() => invoke<T>("get_response_rules");
export const save_response_rule = <T = unknown>(rule: Row) => invoke<T>("save_response_rule", { rule });
export const delete_response_rule = (id: Integer) => invoke<null>("delete_response_rule", { id });
export const reorder_response_rules = (ids: Integer[]) => invoke<null>("reorder_response_rules", { ids });
export const get_response_template_groups = <T = unknown>() => invoke<T>("get_response_template_groups");
export const save_response_template_group = (group: Row) => invoke<null>("save_response_template_group", { group });
export const delete_response_template_group = (id: Integer) => invoke<null>("delete_response_template_group", { id });
export const get_response_templates = <T = unknown>() => invoke<T>("get_response_templates");
export const save_response_template = (template: Row) => invoke<null>("save_response_template", { template });
export const delete_response_template = (id: Integer) => invoke<null>("delete_response_template", { id });
/** Without a status: every entry. */
export const list_response_queue_page = <T = unknown>(status: Text, offset: Integer, limit: Integer) =>
  invoke<T>("list_response_queue_page", { status, offset, limit });
export const count_response_queue = () => invoke<{ status: string; count: number }[]>("count_response_queue");
export const cancel_response_queue_entry = (id: Integer) => invoke<null>("cancel_response_queue_entry", { id });
export const send_queue_entry_now = <T = unknown>(id: Integer) => invoke<T>("send_queue_entry_now", { id });
export const list_response_audit = <T = unknown>(limit: Integer, offset: Integer) =>
  invoke<T>("list_response_audit", { limit, offset });
export const get_response_settings = <T = unknown>() => invoke<T>("get_response_settings");
export const save_response_settings = (settings: Row) => invoke<null>("save_response_settings", { settings });
export const preview_template = <T = unknown>(template: Text, reviewId: Text) =>
  invoke<T>("preview_template", { template, reviewId });
export const send_review_answer = <T = unknown>(reviewId: Text, answerText: Text) =>
  invoke<T>("send_review_answer", { reviewId, answerText });
export const list_response_templates_for_group = <T = unknown>(groupId: Integer) =>
  invoke<T>("list_response_templates_for_group", { groupId });
