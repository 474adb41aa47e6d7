#pragma once
// The row records of the six response tables: each field is the column of the same name, in column
// order. One field table per record drives its JSON form (every key written, null for none, the
// `_json` columns passed through as strings), its reading as a command argument (rules, groups,
// templates and settings only: keys in any order, unknown keys ignored, the complete array form
// accepted, the required keys below), its statements' columns and parameters, and its row mapping
// (by position; a flag reads true for any non-zero integer, a 32-bit field outside its range fails
// the read).
//
// Every time is a UTC stamp of time::format_rfc3339_utc_offset, so that stamps compare as text in
// time order. An `id` of 0 marks a rule, group or template that is not stored yet; the inserts of
// queue and audit rows never use theirs.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/fwd.h"

namespace quillon::responses {

// Required: name, priority, action, created_at, updated_at. The conditions that are set must all
// hold; a none condition holds for every review.
struct ResponseRuleRow {
  std::int64_t id = 0;
  std::string name;
  std::int32_t priority = 0;
  bool enabled = true;
  std::optional<std::int32_t> rating_min;
  std::optional<std::int32_t> rating_max;
  std::optional<bool> has_text;
  std::optional<bool> has_photo;
  std::optional<std::string> matching_size;
  std::optional<std::string> order_status;
  std::optional<std::string> bable_keywords_json;
  std::optional<std::string> text_regex;
  std::optional<std::string> nm_id_filter_json;
  std::optional<std::string> subject_filter_json;
  std::string action;  // "auto_send", "suggest", "complain", "manual" or "ignore" by convention
  std::optional<std::int64_t> template_group_id;
  std::int64_t seller_id = 1;
  std::string created_at;
  std::string updated_at;

  bool operator==(const ResponseRuleRow&) const = default;
  static const json::RecordTable& json_table();
};

// Required: name, created_at.
struct ResponseTemplateGroupRow {
  std::int64_t id = 0;
  std::string name;  // unique per seller
  std::optional<std::string> description;
  std::int64_t seller_id = 1;
  std::string created_at;

  bool operator==(const ResponseTemplateGroupRow&) const = default;
  static const json::RecordTable& json_table();
};

// Required: group_id, text, created_at.
struct ResponseTemplateRow {
  std::int64_t id = 0;
  std::int64_t group_id = 0;
  std::string text;
  bool enabled = true;
  std::int64_t use_count = 0;  // automatic answers from it that were sent
  std::optional<std::string> last_used_at;
  std::int64_t seller_id = 1;
  std::string created_at;

  bool operator==(const ResponseTemplateRow&) const = default;
  static const json::RecordTable& json_table();
};

// Required: updated_at. The defaults are the table's column defaults.
struct ResponseSettingsRow {
  std::int64_t seller_id = 1;
  bool auto_send_enabled = false;
  std::int32_t auto_send_delay_minutes = 10;
  std::int32_t daily_auto_send_cap = 50;
  std::int32_t daily_count_today = 0;
  std::optional<std::string> daily_count_date;  // the UTC day "%Y-%m-%d" the count belongs to
  bool catch_up_mode = false;
  std::optional<std::string> catch_up_started_at;
  bool template_variability_random = true;
  std::string updated_at;

  bool operator==(const ResponseSettingsRow&) const = default;
  static const json::RecordTable& json_table();
};

// The settings of a seller without a row: the defaults above with an empty `updated_at`.
ResponseSettingsRow default_response_settings(std::int64_t seller_id);

// Status "pending"; from there "sending" (claimed by the sender for its post, then "sent" or
// "failed", or "unconfirmed" when its process ended before the post's outcome was stored) or
// "cancelled" (by the user, or by a manual answer, which puts it back to "pending" when its own post
// fails).
struct ResponseQueueRow {
  std::int64_t id = 0;
  std::string review_id;
  std::int64_t rule_id = 0;
  std::int64_t template_id = 0;
  std::string rendered_text;
  std::string scheduled_at;
  std::string status;
  std::optional<std::string> sent_at;
  std::optional<std::string> error;
  std::int64_t seller_id = 1;
  std::string created_at;

  bool operator==(const ResponseQueueRow&) const = default;
  static const json::RecordTable& json_table();
};

// Actions: "auto_queued", "suggested", "complained", "manual", "sent", "failed", "unconfirmed",
// "cancelled".
struct ResponseAuditRow {
  std::int64_t id = 0;
  std::string review_id;
  std::optional<std::int64_t> rule_id;
  std::optional<std::int64_t> template_id;
  std::string action;
  std::optional<std::string> final_text;
  std::string actor;  // "system" or "user"
  std::int64_t seller_id = 1;
  std::string created_at;

  bool operator==(const ResponseAuditRow&) const = default;
  static const json::RecordTable& json_table();
};

}  // namespace quillon::responses
