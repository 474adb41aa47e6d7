#pragma once
// The twenty-two synchronous commands of the response screens, for seller 1: thin layers over the
// response stores, the rule evaluation, the rendering and bulk answering. A storage failure answers
// the database error's own text, without a prefix. The save commands stamp what they store: an empty
// `created_at` becomes now, a rule's `updated_at` always does, a `seller_id` of 0 becomes 1 (the
// settings are always seller 1's, `updated_at` now). A rule, group or template over its limits
// (saved_limits.h) is refused with the limit's sentence before anything is stored.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/responses/bulk_answering.h"
#include "app/responses/rule_evaluation.h"
#include "app/responses/store/queue_store.h"
#include "app/responses/store/records.h"
#include "app/state/app_state.h"
#include "core/json/fwd.h"

namespace quillon::responses {

// A template rendered against one stored review: exactly one of `rendered` and `error`;
// `char_count` with `rendered`.
struct TemplatePreview {
  std::optional<std::string> rendered;
  std::optional<std::string> error;
  RuleDecision matching_rule;  // the review's rule, whatever the template
  std::string review_id;
  std::optional<std::uint64_t> char_count;

  static const json::RecordTable& json_table();
};

std::expected<std::vector<ResponseRuleRow>, std::string> get_response_rules(app::AppState& state);
std::expected<std::int64_t, std::string> save_response_rule(ResponseRuleRow rule, app::AppState& state);
std::expected<void, std::string> delete_response_rule(std::int64_t id, app::AppState& state);
// Each id gets the priority of its place, from 1; all or nothing.
std::expected<void, std::string> reorder_response_rules(std::vector<std::int64_t> ids, app::AppState& state);

std::expected<std::vector<ResponseTemplateGroupRow>, std::string> get_response_template_groups(app::AppState& state);
std::expected<std::int64_t, std::string> save_response_template_group(ResponseTemplateGroupRow group,
                                                                      app::AppState& state);
// The group's templates go with it; rules keep its id.
std::expected<void, std::string> delete_response_template_group(std::int64_t id, app::AppState& state);
std::expected<std::vector<ResponseTemplateRow>, std::string> get_response_templates(app::AppState& state);
std::expected<std::vector<ResponseTemplateRow>, std::string> list_response_templates_for_group(std::int64_t group_id,
                                                                                               app::AppState& state);
std::expected<std::int64_t, std::string> save_response_template(ResponseTemplateRow template_row, app::AppState& state);
std::expected<void, std::string> delete_response_template(std::int64_t id, app::AppState& state);

std::expected<std::vector<ResponseQueueRow>, std::string> list_response_queue(std::optional<std::string> status,
                                                                              app::AppState& state);
// The entries of `status`, newest `created_at` first: `limit` (absent: 50; 0 or below: 1; above
// 500: 500) after `offset` (absent or below 0: 0). The tab asks a status after another, as it
// lists them.
std::expected<std::vector<ResponseQueueRow>, std::string> list_response_queue_page(std::string status,
                                                                                   std::optional<std::int64_t> offset,
                                                                                   std::optional<std::int64_t> limit,
                                                                                   app::AppState& state);
// How many entries each status holds, of the statuses some entry has, by name.
std::expected<std::vector<QueueStatusCount>, std::string> count_response_queue(app::AppState& state);
// A pending entry becomes "cancelled" with a "cancelled" audit row of the user; anything else
// changes nothing and still succeeds.
std::expected<void, std::string> cancel_response_queue_entry(std::int64_t id, app::AppState& state);
// A pending entry falls due now; any other fails with "Queue entry not found or no longer pending —
// cannot expedite".
std::expected<void, std::string> send_queue_entry_now(std::int64_t id, app::AppState& state);
// Newest first; 200 from 0 unless given.
std::expected<std::vector<ResponseAuditRow>, std::string> list_response_audit(std::optional<std::int64_t> limit,
                                                                              std::optional<std::int64_t> offset,
                                                                              app::AppState& state);
std::expected<ResponseSettingsRow, std::string> get_response_settings(app::AppState& state);
std::expected<void, std::string> save_response_settings(ResponseSettingsRow settings, app::AppState& state);

// Writes nothing; "Review {} not found" for an id no review of seller 1 has. Unreadable rules count
// as none.
std::expected<TemplatePreview, std::string> preview_template(std::string template_text, std::string review_id,
                                                             app::AppState& state);
std::expected<BulkQueueResult, std::string> preview_bulk_queue(std::int64_t rating_min, std::int64_t rating_max,
                                                               app::AppState& state);
// Counted among the runs that write the cabinet's rows (app/state/cabinet_write_guard.h): refused
// while a step rewrites them, and the wipe is refused while it queues.
std::expected<BulkQueueResult, std::string> bulk_queue_answers(std::int64_t rating_min, std::int64_t rating_max,
                                                               app::AppState& state);

}  // namespace quillon::responses
