/*
 * Turns a backlog of unanswered reviews into pending queue entries in one walk. Settings, reviews,
 * rules and templates are read up front; each review then passes the queue lookup, the rule
 * decision, the template pick, the rendering and the insert, and drops out at the first step that
 * does not carry it on. All entries get the same schedule, so they fall due together and leave
 * through the sender's passes. A dry run follows the same path and stops just before the insert.
 */
#include "app/responses/bulk_answering.h"

#include <fmt/format.h>

#include "app/reputation/store/reputation_store.h"
#include "app/responses/answer_schedule.h"
#include "app/responses/rule_evaluation.h"
#include "app/responses/store/audit_store.h"
#include "app/responses/store/queue_store.h"
#include "app/responses/store/rules_store.h"
#include "app/responses/store/settings_store.h"
#include "app/responses/store/templates_store.h"
#include "app/responses/template_rendering.h"
#include "core/json/record.h"

namespace quillon::responses {

const json::RecordTable& BulkQueueResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"BulkQueueResult", {
      field<&BulkQueueResult::eligible>("eligible"),
      field<&BulkQueueResult::queued>("queued"),
      field<&BulkQueueResult::skipped_already_queued>("skipped_already_queued"),
      field<&BulkQueueResult::skipped_not_thankable>("skipped_not_thankable"),
      field<&BulkQueueResult::render_failures>("render_failures"),
      field<&BulkQueueResult::sample_rendered>("sample_rendered", optional),
      field<&BulkQueueResult::auto_send_enabled>("auto_send_enabled"),
      field<&BulkQueueResult::dry_run>("dry_run"),
      field<&BulkQueueResult::warnings>("warnings"),
  }};
  return table;
}

namespace {

// Also guards the group id: the caller dereferences it only after this has answered true.
bool gives_text_answer(const RuleDecision& decision) {
  return (decision.action == "auto_send" || decision.action == "suggest") && decision.template_group_id;
}

}  // namespace

std::expected<BulkQueueResult, std::string> run_bulk_queue(db::Database& database, std::int64_t seller_id,
                                                           std::int64_t rating_min, std::int64_t rating_max,
                                                           std::int64_t limit, bool dry_run) {
  auto read_settings = read_response_settings(database, seller_id);
  // A failed settings read does not end the run; the defaults then supply the delay, the way of
  // picking a template and the reported flag.
  const ResponseSettingsRow settings = read_settings ? *read_settings : default_response_settings(1);
  auto reviews =
      reputation::list_unanswered_reviews_in_rating_range(database, seller_id, rating_min, rating_max, limit);
  if (!reviews) return std::unexpected("list_unanswered_reviews_in_rating_range failed: " + reviews.error().message);
  auto rules = list_response_rules(database, seller_id);
  if (!rules) return std::unexpected("list_response_rules failed: " + rules.error().message);
  const auto templates = list_response_templates(database, seller_id).value_or(std::vector<ResponseTemplateRow>{});
  const AnswerSchedule schedule = answer_schedule(settings.auto_send_delay_minutes);
  const RuleEvaluator evaluator(*rules);

  BulkQueueResult result;
  result.auto_send_enabled = settings.auto_send_enabled;
  result.dry_run = dry_run;
  for (const reputation::WbReviewRow& review : *reviews) {
    // Counts each review before any check. Of 10 reviews, 3 already queued, 2 without a template,
    // 1 failed rendering and 1 failed lookup leave 3 queued; the lookup shows only as a warning.
    ++result.eligible;
    auto entry = find_queue_entry_for_review(database, seller_id, review.id);
    if (!entry) {
      result.warnings.push_back(fmt::format("queue lookup {}: {}", review.id, entry.error().message));
      continue;
    }
    if (*entry) {
      ++result.skipped_already_queued;
      continue;
    }
    const RuleDecision decision = evaluator.decide(review);
    const auto picked = gives_text_answer(decision)
                            ? pick_template(templates, *decision.template_group_id, settings.template_variability_random)
                            : std::nullopt;
    // Covers both a rule decision without a text answer and a group from which no template could
    // be picked.
    if (!picked) {
      ++result.skipped_not_thankable;
      continue;
    }
    auto rendered = render_template(picked->text, review);
    if (!rendered) {
      ++result.render_failures;
      result.warnings.push_back(fmt::format("render {}: {}", review.id, display_text(rendered.error())));
      continue;
    }
    // Set before the dry-run check, so both kinds of run carry a sample, and only the first
    // rendered text is kept.
    if (!result.sample_rendered) result.sample_rendered = *rendered;
    // Everything but the insert has been tried by now, so the count can differ from a real run
    // only by what changes meanwhile and by what the insert itself refuses.
    if (dry_run) {
      ++result.queued;
      continue;
    }
    // The queue row needs a plain rule id, so a decision without one is stored as 0, while the
    // audit row below keeps it empty.
    auto inserted = insert_response_queue(
        database, schedule.entry(review.id, decision.rule_id.value_or(0), picked->id, *rendered, seller_id));
    if (!inserted) {
      result.warnings.push_back(fmt::format("insert_response_queue {}: {}", review.id, inserted.error().message));
    } else if (*inserted == 0) {
      // The lookup above found no entry, but another one was stored before this insert; the lock
      // is not held between the two steps.
      ++result.skipped_already_queued;
    } else {
      // The audit row follows only a real insert, and its own failure is dropped because the
      // answer is already queued.
      ++result.queued;
      (void)insert_response_audit(database, ResponseAuditRow{
                                                .id = 0,
                                                .review_id = review.id,
                                                .rule_id = decision.rule_id,
                                                .template_id = picked->id,
                                                .action = "auto_queued",
                                                .final_text = *rendered,
                                                .actor = "user",
                                                .seller_id = seller_id,
                                                .created_at = schedule.stamp,
                                            });
    }
  }
  return result;
}

}  // namespace quillon::responses
