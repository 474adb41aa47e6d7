/*
 * Serves the merchant's commands on the rules, templates, queue, audit log and settings of seller
 * 1. They work through the state's database, which must be open, and hand storage errors back as
 * text. Saves of rules, groups and templates pass a refusal check, get their missing fields filled
 * in and are then upserted. Commands on single queue entries only change pending ones and never
 * post: an expedited answer still leaves through the background sender. The bulk commands share
 * one run, as a dry run or for real.
 */
#include "app/responses/commands.h"

#include <algorithm>
#include <utility>

#include "app/db/storage_errors.h"
#include "app/reputation/store/reputation_store.h"
#include "app/responses/saved_limits.h"
#include "app/responses/store/audit_store.h"
#include "app/responses/store/queue_store.h"
#include "app/responses/store/rules_store.h"
#include "app/responses/store/settings_store.h"
#include "app/responses/store/templates_store.h"
#include "app/responses/template_rendering.h"
#include "app/state/cabinet_write_guard.h"
#include "core/json/record.h"
#include "core/text/utf8.h"
#include "core/time/clock.h"
#include "core/time/rfc3339.h"

namespace quillon::responses {

const json::RecordTable &TemplatePreview::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{
      "TemplatePreview",
      {
          field<&TemplatePreview::rendered>("rendered", optional),
          field<&TemplatePreview::error>("error", optional),
          field<&TemplatePreview::matching_rule>("matching_rule"),
          field<&TemplatePreview::review_id>("review_id"),
          field<&TemplatePreview::char_count>("char_count", optional),
      }};
  return table;
}

namespace {

constexpr std::int64_t seller_id = 1;
constexpr std::int64_t default_audit_page = 200;
constexpr std::int64_t default_queue_page = 50;
constexpr std::int64_t max_queue_page = 500;

// The storage result with the database error's own text.
template <class T>
std::expected<T, std::string> answered(std::expected<T, sqlite::Error> result) {
  return db::with_error_text(std::move(result), "");
}

// For the commands that answer null whatever the row count.
template <class T>
std::expected<void, std::string> done(std::expected<T, sqlite::Error> result) {
  if (!result)
    return std::unexpected(result.error().message);
  return {};
}

// The same form as the stamps of AnswerSchedule and of the sender, which the ready list compares
// as text; another form here would upset that order.
std::string now_stamp() {
  return time::format_rfc3339_utc_offset(time::active_clock().now().utc);
}

// An empty creation time becomes `stamp`, seller 0 seller 1.
template <class Row> void stamp_created(Row &row, const std::string &stamp) {
  // A row that comes back from an edit keeps its first creation time; only a new one, sent without
  // it, gets the stamp.
  if (row.created_at.empty())
    row.created_at = stamp;
  if (row.seller_id == 0)
    row.seller_id = 1;
}

} // namespace

std::expected<std::vector<ResponseRuleRow>, std::string>
get_response_rules(app::AppState &state) {
  return answered(list_response_rules(*state.db, seller_id));
}

std::expected<std::int64_t, std::string>
save_response_rule(ResponseRuleRow rule, app::AppState &state) {
  // Refused before anything is stamped or written, so the stored rule stays as it was.
  if (auto refusal = rule_refusal(rule))
    return std::unexpected(std::move(*refusal));
  // One reading for both fields: a new rule starts with equal creation and update times, while an
  // edited one moves only the second.
  const std::string stamp = now_stamp();
  stamp_created(rule, stamp);
  rule.updated_at = stamp;
  return answered(upsert_response_rule(*state.db, rule));
}

std::expected<void, std::string> delete_response_rule(std::int64_t id,
                                                      app::AppState &state) {
  return done(remove_response_rule(*state.db, id));
}

std::expected<void, std::string>
reorder_response_rules(std::vector<std::int64_t> ids, app::AppState &state) {
  std::vector<std::pair<std::int64_t, std::int32_t>> priorities;
  priorities.reserve(ids.size());
  // Position becomes priority, starting at 1: the ids 7, 3, 9 get 1, 2 and 3. The whole order goes
  // to the store in a single call.
  for (std::size_t i = 0; i < ids.size(); ++i)
    priorities.emplace_back(ids[i], static_cast<std::int32_t>(i + 1));
  return done(set_response_rule_priorities(*state.db, priorities));
}

std::expected<std::vector<ResponseTemplateGroupRow>, std::string>
get_response_template_groups(app::AppState &state) {
  return answered(list_response_template_groups(*state.db, seller_id));
}

std::expected<std::int64_t, std::string>
save_response_template_group(ResponseTemplateGroupRow group,
                             app::AppState &state) {
  // The refusal's text is the command's error, and the group is not touched.
  if (auto refusal = group_refusal(group))
    return std::unexpected(std::move(*refusal));
  stamp_created(group, now_stamp());
  return answered(upsert_response_template_group(*state.db, group));
}

std::expected<void, std::string>
delete_response_template_group(std::int64_t id, app::AppState &state) {
  return done(remove_response_template_group(*state.db, id));
}

std::expected<std::vector<ResponseTemplateRow>, std::string>
get_response_templates(app::AppState &state) {
  return answered(list_response_templates(*state.db, seller_id));
}

std::expected<std::vector<ResponseTemplateRow>, std::string>
list_response_templates_for_group(std::int64_t group_id, app::AppState &state) {
  return answered(
      list_enabled_templates_of_group(*state.db, seller_id, group_id));
}

std::expected<std::int64_t, std::string>
save_response_template(ResponseTemplateRow template_row, app::AppState &state) {
  // Checked ahead of the upsert, as for rules and groups, so a refused text never replaces a
  // stored one.
  if (auto refusal = template_refusal(template_row))
    return std::unexpected(std::move(*refusal));
  stamp_created(template_row, now_stamp());
  return answered(upsert_response_template(*state.db, template_row));
}

std::expected<void, std::string>
delete_response_template(std::int64_t id, app::AppState &state) {
  return done(remove_response_template(*state.db, id));
}

std::expected<std::vector<ResponseQueueRow>, std::string>
list_response_queue(std::optional<std::string> status, app::AppState &state) {
  // The view points into the `status` parameter, which lives until the call has returned.
  return answered(list_response_queue_entries(
      *state.db, seller_id,
      status ? std::optional<std::string_view>(*status) : std::nullopt));
}

std::expected<std::vector<ResponseQueueRow>, std::string>
list_response_queue_page(std::string status, std::optional<std::int64_t> offset,
                         std::optional<std::int64_t> limit,
                         app::AppState &state) {
  // Bounds whatever the caller sends: no limit gives 50, 0 gives 1, 9000 gives 500, and a negative
  // offset starts at the first row.
  return answered(list_response_queue_entries_page(
      *state.db, seller_id, status,
      std::clamp<std::int64_t>(limit.value_or(default_queue_page), 1,
                               max_queue_page),
      std::max<std::int64_t>(offset.value_or(0), 0)));
}

std::expected<std::vector<QueueStatusCount>, std::string>
count_response_queue(app::AppState &state) {
  return answered(count_response_queue_by_status(*state.db, seller_id));
}

std::expected<void, std::string>
cancel_response_queue_entry(std::int64_t id, app::AppState &state) {
  // The store cancels only a pending entry, so one that the sender has claimed in the meantime is
  // left to its post.
  auto cancelled = cancel_pending_queue_entry(*state.db, id);
  if (!cancelled)
    return std::unexpected(cancelled.error().message);
  // Nothing was cancelled. That still answers success, but writes no audit row, as there is no
  // cancellation to record.
  if (*cancelled == 0)
    return {};
  const std::string stamp = now_stamp();
  auto review_id = get_queue_entry_review_id(*state.db, id);
  // The entry is already cancelled and the id was wanted only for the audit row, so a failed read
  // costs that row and not the command.
  if (!review_id)
    return {};
  (void)insert_response_audit(*state.db, ResponseAuditRow{
                                             .id = 0,
                                             .review_id = std::move(*review_id),
                                             .rule_id = std::nullopt,
                                             .template_id = std::nullopt,
                                             .action = "cancelled",
                                             .final_text = std::nullopt,
                                             .actor = "user",
                                             .seller_id = seller_id,
                                             .created_at = stamp,
                                         });
  return {};
}

std::expected<void, std::string> send_queue_entry_now(std::int64_t id,
                                                      app::AppState &state) {
  // Only moves the due time to now. The entry goes out in a later sender pass, still subject to
  // automatic sending, the daily cap and its place in the ready list.
  auto moved = reschedule_pending_queue_entry(*state.db, id, now_stamp());
  if (!moved)
    return std::unexpected(moved.error().message);
  // Unlike a cancel, a count of 0 is an error here: the merchant expects a post that will not be
  // brought forward.
  if (*moved == 0)
    return std::unexpected(std::string(
        "Queue entry not found or no longer pending — cannot expedite"));
  return {};
}

std::expected<std::vector<ResponseAuditRow>, std::string>
list_response_audit(std::optional<std::int64_t> limit,
                    std::optional<std::int64_t> offset, app::AppState &state) {
  return answered(list_response_audit_entries(
      *state.db, seller_id, limit.value_or(default_audit_page),
      offset.value_or(0)));
}

std::expected<ResponseSettingsRow, std::string>
get_response_settings(app::AppState &state) {
  return answered(read_response_settings(*state.db, seller_id));
}

std::expected<void, std::string>
save_response_settings(ResponseSettingsRow settings, app::AppState &state) {
  // Both fields are set here whatever the caller sent, so the settings cannot be saved under
  // another seller or with an old update time.
  settings.seller_id = seller_id;
  settings.updated_at = now_stamp();
  return answered(upsert_response_settings(*state.db, settings));
}

std::expected<TemplatePreview, std::string>
preview_template(std::string template_text, std::string review_id,
                 app::AppState &state) {
  // Two levels to check: the outer result holds a storage error, the inner one is empty when the
  // seller has no such review.
  auto review = reputation::get_wb_review(*state.db, review_id, seller_id);
  if (!review)
    return std::unexpected(review.error().message);
  if (!*review)
    return std::unexpected("Review " + review_id + " not found");
  // A failed read of the rules leaves an empty list, so the text can still be previewed without
  // them.
  const auto rules = list_response_rules(*state.db, seller_id)
                         .value_or(std::vector<ResponseRuleRow>{});
  // The review id is moved into the preview here; code added below must read it from there. The
  // rule is evaluated on the review alone and does not depend on the text being previewed.
  TemplatePreview preview{.rendered = std::nullopt,
                          .error = std::nullopt,
                          .matching_rule = evaluate_rules(**review, rules),
                          .review_id = std::move(review_id),
                          .char_count = std::nullopt};
  if (auto rendered = render_template(template_text, **review)) {
    // Counted before the move on the next line, after which the string's content is no longer
    // specified.
    preview.char_count = text::char_count(*rendered);
    preview.rendered = std::move(*rendered);
  } else {
    // A text that cannot be rendered is still a successful answer: the preview carries the error
    // in place of the text and the count, so exactly one of the two is set.
    preview.error = display_text(rendered.error());
  }
  return preview;
}

std::expected<BulkQueueResult, std::string>
preview_bulk_queue(std::int64_t rating_min, std::int64_t rating_max,
                   app::AppState &state) {
  // The last argument makes it a dry run. It writes nothing, so it does not register as a writer
  // of the cabinet.
  return run_bulk_queue(*state.db, seller_id, rating_min, rating_max,
                        bulk_review_limit, true);
}

std::expected<BulkQueueResult, std::string>
bulk_queue_answers(std::int64_t rating_min, std::int64_t rating_max,
                   app::AppState &state) {
  // The wipe empties the queue: answers queued from the old cabinet's reviews
  // would go out with the next cabinet's token.
  const auto writing = app::CabinetWriteGuard::begin(state);
  // The guard's own text tells the merchant why the run was refused. Once granted, it is held
  // until the run below has finished.
  if (!writing)
    return std::unexpected(writing.error());
  return run_bulk_queue(*state.db, seller_id, rating_min, rating_max,
                        bulk_review_limit, false);
}

} // namespace quillon::responses
