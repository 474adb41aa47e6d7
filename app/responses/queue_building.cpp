/*
 * Turns the unanswered reviews of a stored page into queue entries, audit rows, counters and
 * warnings. `build_response_queue` loads the rules, settings, groups and templates, then a
 * `QueueRun` takes the reviews in order and hands each to the handler for its rule's action.
 * Handlers fall back on one another: an automatic answer becomes a suggestion when sending is off,
 * and a manual case when no text can be produced. Repeats are caught by the queue look-up, by the
 * audit look-up, or by an insert that adds no row.
 */
#include "app/responses/queue_building.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "app/responses/answer_schedule.h"
#include "app/responses/rule_evaluation.h"
#include "app/responses/store/audit_store.h"
#include "app/responses/store/queue_store.h"
#include "app/responses/store/rules_store.h"
#include "app/responses/store/settings_store.h"
#include "app/responses/store/templates_store.h"
#include "app/responses/template_rendering.h"

namespace quillon::responses {

using reputation::ResponseQueueStats;

namespace {

// An absent, empty or "none" state means unanswered; any other value counts as answered.
bool is_answered(const reputation::WbReviewRow& review) {
  return review.answer_state && !review.answer_state->empty() && *review.answer_state != "none";
}

// One call: what it read once, and what it counts.
class QueueRun {
 public:
  // Settings, groups and templates are moved in and owned by the run; the database is only
  // referenced and must outlive it.
  QueueRun(db::Database& database, std::int64_t seller_id, std::span<const ResponseRuleRow> rules,
           ResponseSettingsRow settings, std::vector<ResponseTemplateGroupRow> groups,
           std::vector<ResponseTemplateRow> templates, AnswerSchedule schedule)
      : database_(database),
        seller_id_(seller_id),
        rules_(rules),
        settings_(std::move(settings)),
        groups_(std::move(groups)),
        templates_(std::move(templates)),
        schedule_(std::move(schedule)) {}

  // Answered reviews leave before the first counter, so `reviews_seen` counts unanswered ones
  // only. A failed queue look-up drops the review with a warning, since going on could process it
  // a second time.
  void decide(const reputation::WbReviewRow& review) {
    if (is_answered(review)) return;
    ++stats_.reviews_seen;
    auto entry = find_queue_entry_for_review(database_, seller_id_, review.id);
    if (!entry) {
      warn(fmt::format("queue lookup failed for {}: {}", review.id, entry.error().message));
      return;
    }
    // An entry ends the matter whatever its status, so a cancelled answer is not queued again by
    // the next page.
    if (*entry) {
      ++stats_.skipped_already_processed;
      return;
    }
    const RuleDecision decision = rules_.decide(review);
    const std::string& action = decision.action;
    if (action == "manual") {
      record_manual(review, decision);
    } else if (action == "ignore") {
      // Leaves no audit row, so the same review on a later page is decided and counted as ignored
      // again.
      ++stats_.ignored;
    } else if (action == "complain") {
      record_complaint(review, decision);
    } else if (action == "suggest") {
      record_suggestion(review, decision);
    } else if (action == "auto_send") {
      queue_answer(review, decision);
    } else {
      warn(fmt::format("unknown rule action '{}' for review {} — falling back to manual", action, review.id));
      record_manual(review, decision);
    }
  }

  // Moves the counters out, so it must be the last call on the run.
  ResponseQueueStats finish() { return std::move(stats_); }

 private:
  void warn(std::string line) { stats_.warnings.push_back(std::move(line)); }

  // Also counts the skip, so callers just return. For a review that already has a "manual" row, a
  // second "manual" decision raises `skipped_already_processed` and leaves `manual` as it was.
  bool already_audited(const reputation::WbReviewRow& review, std::span<const std::string_view> actions) {
    if (!audit_has_action(database_, review.id, actions)) return false;
    ++stats_.skipped_already_processed;
    return true;
  }

  void audit(const reputation::WbReviewRow& review, const RuleDecision& decision, std::string_view action,
             std::optional<std::int64_t> template_id = std::nullopt,
             std::optional<std::string> final_text = std::nullopt) {
    const ResponseAuditRow row{
        .id = 0,
        .review_id = review.id,
        .rule_id = decision.rule_id,
        .template_id = template_id,
        .action = std::string(action),
        .final_text = std::move(final_text),
        .actor = "system",
        .seller_id = seller_id_,
        .created_at = schedule_.stamp,
    };
    // A failed insert only adds a warning; the caller still raises its own counter.
    if (auto inserted = insert_response_audit(database_, row); !inserted) {
      warn("insert_response_audit failed: " + inserted.error().message);
    }
  }

  void record_manual(const reputation::WbReviewRow& review, const RuleDecision& decision) {
    static constexpr std::array<std::string_view, 1> manual{"manual"};
    if (already_audited(review, manual)) return;
    audit(review, decision, "manual");
    ++stats_.manual;
  }

  // Looks for "complained" alone: a review logged as "manual" still gets a complaint row if the
  // rules have changed since.
  void record_complaint(const reputation::WbReviewRow& review, const RuleDecision& decision) {
    static constexpr std::array<std::string_view, 1> complained{"complained"};
    if (already_audited(review, complained)) return;
    audit(review, decision, "complained");
    ++stats_.complained;
  }

  void record_suggestion(const reputation::WbReviewRow& review, const RuleDecision& decision) {
    // "auto_queued" is included so that a review already given an automatic answer does not get a
    // suggestion on top.
    static constexpr std::array<std::string_view, 2> suggested{"suggested", "auto_queued"};
    if (already_audited(review, suggested)) return;
    std::optional<ResponseTemplateRow> picked;
    std::optional<std::string> text;
    if (const auto group_id = decision.template_group_id) {
      // A missing group only warns; the pick below goes by the group id in the templates and
      // usually finds nothing then.
      if (std::ranges::none_of(groups_, [&](const auto& group) { return group.id == *group_id; })) {
        warn(fmt::format("suggest: missing group {}", *group_id));
      }
      // Suggestions vary whatever the setting says.
      picked = pick_template(templates_, *group_id, true);
      if (picked) {
        auto rendered = render_template(picked->text, review);
        if (rendered) {
          text = std::move(*rendered);
        } else {
          ++stats_.render_failures;
          warn(fmt::format("suggest render failed for review {}: {}", review.id, display_text(rendered.error())));
        }
      }
    }
    // The row is written even without a text. No template picked leaves both fields empty, a
    // failed render keeps the template id alone, and a good render fills both.
    audit(review, decision, "suggested", picked ? std::optional(picked->id) : std::nullopt, std::move(text));
    ++stats_.suggested;
  }

  // Each step that cannot go on hands the review to another handler and returns, so it gets one
  // outcome. A failed render, for instance, raises `render_failures` and then goes through
  // `record_manual`.
  void queue_answer(const reputation::WbReviewRow& review, const RuleDecision& decision) {
    if (!settings_.auto_send_enabled) {
      record_suggestion(review, decision);
      return;
    }
    if (!decision.template_group_id) {
      warn(fmt::format("auto_send rule '{}' has no template group — falling back to manual for review {}",
                       decision.rule_name.value_or("?"), review.id));
      record_manual(review, decision);
      return;
    }
    const std::int64_t group_id = *decision.template_group_id;
    const auto picked = pick_template(templates_, group_id, settings_.template_variability_random);
    if (!picked) {
      warn(fmt::format("no enabled template in group {} — falling back to manual for review {}", group_id, review.id));
      record_manual(review, decision);
      return;
    }
    auto rendered = render_template(picked->text, review);
    if (!rendered) {
      ++stats_.render_failures;
      warn(fmt::format("render failed for review {} (template id={}): {}", review.id, picked->id,
                       display_text(rendered.error())));
      record_manual(review, decision);
      return;
    }
    // The text is passed without a move because the audit row below takes it afterwards.
    auto inserted = insert_response_queue(
        database_, schedule_.entry(review.id, decision.rule_id.value_or(0), picked->id, *rendered, seller_id_));
    // A failed insert leaves neither entry nor audit row, so a later page with this review tries
    // again. A result of 0 means no row was added, so it counts as already processed.
    if (!inserted) {
      warn("insert_response_queue failed: " + inserted.error().message);
    } else if (*inserted == 0) {
      ++stats_.skipped_already_processed;
    } else {
      ++stats_.queued_for_auto_send;
      audit(review, decision, "auto_queued", picked->id, std::move(*rendered));
    }
  }

  db::Database& database_;
  std::int64_t seller_id_;
  RuleEvaluator rules_;
  ResponseSettingsRow settings_;
  std::vector<ResponseTemplateGroupRow> groups_;
  std::vector<ResponseTemplateRow> templates_;
  AnswerSchedule schedule_;
  ResponseQueueStats stats_;
};

}  // namespace

ResponseQueueStats build_response_queue(db::Database& database, std::span<const reputation::WbReviewRow> reviews,
                                        std::int64_t seller_id) {
  if (reviews.empty()) return {};
  auto rules = list_response_rules(database, seller_id);
  // Without rules nothing can be decided, so the whole page is given up with a single warning.
  // Unreadable settings, groups or templates do not stop the run.
  if (!rules) {
    ResponseQueueStats failed;
    failed.warnings.push_back("list_response_rules failed: " + rules.error().message);
    return failed;
  }
  auto settings = read_response_settings(database, seller_id);
  ResponseSettingsRow read_settings = settings ? std::move(*settings) : default_response_settings(1);
  auto groups = list_response_template_groups(database, seller_id);
  auto templates = list_response_templates(database, seller_id);
  // Must come before the run is built, because `read_settings` is moved into it.
  const AnswerSchedule schedule = answer_schedule(read_settings.auto_send_delay_minutes);
  // Unreadable templates become an empty list: suggestions are then logged without text, and
  // automatic answers turn into manual cases.
  QueueRun run(database, seller_id, *rules, std::move(read_settings),
               groups ? std::move(*groups) : std::vector<ResponseTemplateGroupRow>{},
               templates ? std::move(*templates) : std::vector<ResponseTemplateRow>{}, schedule);
  for (const reputation::WbReviewRow& review : reviews) run.decide(review);
  return run.finish();
}

void fill_unanswered_reviews_slot() { reputation::unanswered_reviews_stored() = build_response_queue; }

}  // namespace quillon::responses
