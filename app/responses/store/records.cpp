/*
 * Builds the field tables that tie the members of the six row records to their column names. A
 * table is built on the first call of its json_table() and kept for the rest of the run, so a
 * caller may hold on to the reference. The stores of rules, templates and settings take their
 * SELECT lists from these tables and read the result by position; rules and settings also bind
 * their parameters from them, which makes the entry order part of their SQL. A field marked
 * neither defaulted nor optional is a required key where the record is read as a command argument.
 */
#include "app/responses/store/records.h"

#include "core/json/record.h"

namespace quillon::responses {

using namespace json::fields;

// The entry order fixes the numbers in upsert_response_rule: priority stands third and is ?3
// there, created_at stands eighteenth and is ?18. An entry added before created_at shifts the ones
// after it, so both statements there must be renumbered in the same change.
const json::RecordTable& ResponseRuleRow::json_table() {
  static const json::RecordTable table{"ResponseRuleRow", {
      field<&ResponseRuleRow::id>("id", defaulted),
      field<&ResponseRuleRow::name>("name"),
      field<&ResponseRuleRow::priority>("priority"),
      field<&ResponseRuleRow::enabled>("enabled", defaulted),
      field<&ResponseRuleRow::rating_min>("rating_min", optional),
      field<&ResponseRuleRow::rating_max>("rating_max", optional),
      field<&ResponseRuleRow::has_text>("has_text", optional),
      field<&ResponseRuleRow::has_photo>("has_photo", optional),
      field<&ResponseRuleRow::matching_size>("matching_size", optional),
      field<&ResponseRuleRow::order_status>("order_status", optional),
      field<&ResponseRuleRow::bable_keywords_json>("bable_keywords_json", optional),
      field<&ResponseRuleRow::text_regex>("text_regex", optional),
      field<&ResponseRuleRow::nm_id_filter_json>("nm_id_filter_json", optional),
      field<&ResponseRuleRow::subject_filter_json>("subject_filter_json", optional),
      field<&ResponseRuleRow::action>("action"),
      field<&ResponseRuleRow::template_group_id>("template_group_id", optional),
      field<&ResponseRuleRow::seller_id>("seller_id", defaulted),
      field<&ResponseRuleRow::created_at>("created_at"),
      field<&ResponseRuleRow::updated_at>("updated_at"),
  }};
  return table;
}

// upsert_response_template_group lists its own parameters, so a reordering here leaves its
// statements right. A new entry, though, has to be added to them by hand.
const json::RecordTable& ResponseTemplateGroupRow::json_table() {
  static const json::RecordTable table{"ResponseTemplateGroupRow", {
      field<&ResponseTemplateGroupRow::id>("id", defaulted),
      field<&ResponseTemplateGroupRow::name>("name"),
      field<&ResponseTemplateGroupRow::description>("description", optional),
      field<&ResponseTemplateGroupRow::seller_id>("seller_id", defaulted),
      field<&ResponseTemplateGroupRow::created_at>("created_at"),
  }};
  return table;
}

// use_count and last_used_at may be left out of an argument. When given they matter for an insert
// alone, because upsert_response_template keeps both out of its update.
const json::RecordTable& ResponseTemplateRow::json_table() {
  static const json::RecordTable table{"ResponseTemplateRow", {
      field<&ResponseTemplateRow::id>("id", defaulted),
      field<&ResponseTemplateRow::group_id>("group_id"),
      field<&ResponseTemplateRow::text>("text"),
      field<&ResponseTemplateRow::enabled>("enabled", defaulted),
      field<&ResponseTemplateRow::use_count>("use_count", defaulted),
      field<&ResponseTemplateRow::last_used_at>("last_used_at", optional),
      field<&ResponseTemplateRow::seller_id>("seller_id", defaulted),
      field<&ResponseTemplateRow::created_at>("created_at"),
  }};
  return table;
}

// The ten entries are ?1 to ?10 in upsert_response_settings; daily_count_today, for instance,
// stands fifth and is ?5. That save replaces the whole row, so a defaulted key left out of the
// argument stores its default, such as a cap of 50, instead of keeping the stored value.
const json::RecordTable& ResponseSettingsRow::json_table() {
  static const json::RecordTable table{"ResponseSettingsRow", {
      field<&ResponseSettingsRow::seller_id>("seller_id", defaulted),
      field<&ResponseSettingsRow::auto_send_enabled>("auto_send_enabled", defaulted),
      field<&ResponseSettingsRow::auto_send_delay_minutes>("auto_send_delay_minutes", defaulted),
      field<&ResponseSettingsRow::daily_auto_send_cap>("daily_auto_send_cap", defaulted),
      field<&ResponseSettingsRow::daily_count_today>("daily_count_today", defaulted),
      field<&ResponseSettingsRow::daily_count_date>("daily_count_date", optional),
      field<&ResponseSettingsRow::catch_up_mode>("catch_up_mode", defaulted),
      field<&ResponseSettingsRow::catch_up_started_at>("catch_up_started_at", optional),
      field<&ResponseSettingsRow::template_variability_random>("template_variability_random", defaulted),
      field<&ResponseSettingsRow::updated_at>("updated_at"),
  }};
  return table;
}

// The seller has to be set here because the member's own initializer is 1, which would label the
// defaults of seller 7 as those of seller 1. Nothing is written to the database.
ResponseSettingsRow default_response_settings(std::int64_t seller_id) {
  ResponseSettingsRow settings;
  settings.seller_id = seller_id;
  return settings;
}

// No entry is defaulted, as this record is not read as a command argument. The optional marks
// follow the std::optional members, the columns that may be null.
const json::RecordTable& ResponseQueueRow::json_table() {
  static const json::RecordTable table{"ResponseQueueRow", {
      field<&ResponseQueueRow::id>("id"),
      field<&ResponseQueueRow::review_id>("review_id"),
      field<&ResponseQueueRow::rule_id>("rule_id"),
      field<&ResponseQueueRow::template_id>("template_id"),
      field<&ResponseQueueRow::rendered_text>("rendered_text"),
      field<&ResponseQueueRow::scheduled_at>("scheduled_at"),
      field<&ResponseQueueRow::status>("status"),
      field<&ResponseQueueRow::sent_at>("sent_at", optional),
      field<&ResponseQueueRow::error>("error", optional),
      field<&ResponseQueueRow::seller_id>("seller_id"),
      field<&ResponseQueueRow::created_at>("created_at"),
  }};
  return table;
}

// rule_id and template_id are optional here but not in the queue record, so an audit row can
// record an action that has no rule or template behind it.
const json::RecordTable& ResponseAuditRow::json_table() {
  static const json::RecordTable table{"ResponseAuditRow", {
      field<&ResponseAuditRow::id>("id"),
      field<&ResponseAuditRow::review_id>("review_id"),
      field<&ResponseAuditRow::rule_id>("rule_id", optional),
      field<&ResponseAuditRow::template_id>("template_id", optional),
      field<&ResponseAuditRow::action>("action"),
      field<&ResponseAuditRow::final_text>("final_text", optional),
      field<&ResponseAuditRow::actor>("actor"),
      field<&ResponseAuditRow::seller_id>("seller_id"),
      field<&ResponseAuditRow::created_at>("created_at"),
  }};
  return table;
}

}  // namespace quillon::responses
