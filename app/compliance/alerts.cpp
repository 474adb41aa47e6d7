/*
 * Turns marketplace rows about penalties, deductions, goods labeling and suspected fraud into
 * notifications ready to be stored; nothing is stored here. Each builder picks a severity from the
 * money involved, makes a source id from the row's own fields, and fills the title, body, route
 * and JSON metadata. The creation time comes from the caller and the seller from the row, so the
 * same input gives the same notification. Antifraud rows arrive already grouped by week and are
 * handed out one group per call.
 */
#include "app/compliance/alerts.h"

#include <cstdio>

#include <fmt/format.h>

#include "app/compliance/texts.h"
#include "core/json/float_format.h"
#include "core/json/json.h"

namespace quillon::compliance {
namespace {

// Both bounds are inclusive: 500 is critical, 499.99 and 100 are warnings, 99.99 is info. The
// antifraud builder has far higher bounds of its own and does not use this.
std::string amount_severity(double amount) {
  if (amount >= 500) return "critical";
  if (amount >= 100) return "warning";
  return "info";
}

// The first eight parameters are all strings, so the compiler will not notice two of them swapped:
// keep the callers' order in step with this list. Fields of the notification not set here keep
// their defaults.
db::NewNotification notification(std::string type, std::string severity, std::string source_table,
                                 std::string source_id, std::string title, std::string body, std::string route,
                                 std::string metadata, std::string_view created_at, std::int64_t seller_id) {
  db::NewNotification built;
  built.type = std::move(type);
  built.severity = std::move(severity);
  built.source_table = std::move(source_table);
  built.source_id = std::move(source_id);
  built.title = std::move(title);
  built.body = std::move(body);
  built.action_url = std::move(route);
  built.metadata_json = std::move(metadata);
  built.created_at = std::string{created_at};
  built.seller_id = seller_id;
  return built;
}

// "заказ" with its ending for `count`.
std::string_view orders_ending(std::uint64_t count) {
  if (count == 1) return "";
  if (count >= 2 && count <= 4) return "а";
  return "ов";
}

}  // namespace

// Gives 2.5 as "2", 3.5 as "4" and 1234.56 as "1235".
std::string whole_number_text(double value) {
  // printf's rounding: the exact binary value, ties to even.
  char text[400];
  // The largest double has 309 digits before the point, so the buffer holds any value with its
  // sign and terminator.
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

db::NewNotification build_penalty_notification(const WbPenaltyRow& row, std::string_view created_at) {
  // A missing value is shown as 0.
  const std::string difference = whole_number_text(row.prc_over.value_or(0));
  // An empty subject name is treated like a missing one, so that the body has no blank where the
  // name belongs.
  std::string body = row.subject_name && !row.subject_name->empty()
                         ? fmt::format(texts::penalty_body_with_subject, row.nm_id, *row.subject_name, difference)
                         : fmt::format(texts::penalty_body, row.nm_id, difference);
  // The severity uses the exact amount and the title the rounded one: 499.6 reads as 500 in the
  // title yet is only a warning. The metadata keeps the unrounded amount.
  return notification("penalty", amount_severity(row.penalty_amount), "wb_penalties", std::to_string(row.dim_id),
                      fmt::format(texts::penalty_title, whole_number_text(row.penalty_amount)), std::move(body),
                      fmt::format(texts::penalty_route, row.dim_id),
                      fmt::format(R"({{"amount":{},"nm_id":{},"dim_id":{}}})",
                                  json::format_float_plain(row.penalty_amount), row.nm_id, row.dim_id),
                      created_at, row.seller_id);
}

db::NewNotification build_deduction_notification(const WbDeductionRow& row, std::string_view created_at) {
  // A missing type gets the default wording in the title, while the metadata below records it as
  // null, so the two cases can still be told apart there.
  const std::string_view type = row.bonus_type ? std::string_view{*row.bonus_type} : texts::deduction_default_type;
  // The source id joins four fields, with 0 for a missing shk id: nm_id 123 with only a new id of
  // 77 ends in "|123|0|77". The type is free text and so is escaped for the metadata.
  return notification(
      "deduction", amount_severity(row.bonus_summ), "wb_deductions",
      fmt::format("{}|{}|{}|{}", row.dt_bonus, row.nm_id, row.old_shk_id.value_or(0), row.new_shk_id.value_or(0)),
      fmt::format(texts::deduction_title, whole_number_text(row.bonus_summ), type),
      fmt::format(texts::deduction_body, row.nm_id, row.dt_bonus), fmt::format(texts::deduction_route, row.nm_id),
      fmt::format(R"({{"amount":{},"nm_id":{},"bonus_type":{}}})", json::format_float_plain(row.bonus_summ),
                  row.nm_id, row.bonus_type ? json::json_string_literal(*row.bonus_type) : "null"),
      created_at, row.seller_id);
}

db::NewNotification build_goods_labeling_notification(const WbGoodsLabelingRow& row, std::string_view created_at) {
  // The income is mentioned only when the row has one. In the source id and the metadata a missing
  // income is written as 0, not null.
  std::string body = row.income_id ? fmt::format(texts::labeling_body_with_income, row.nm_id, *row.income_id)
                                   : fmt::format(texts::labeling_body, row.nm_id);
  return notification(
      "goods_labeling", amount_severity(row.amount), "wb_goods_labeling",
      fmt::format("{}|{}|{}|{}", row.date, row.nm_id, row.shk_id.value_or(0), row.income_id.value_or(0)),
      fmt::format(texts::labeling_title, whole_number_text(row.amount)), std::move(body),
      fmt::format(texts::labeling_route, row.nm_id),
      fmt::format(R"({{"amount":{},"nm_id":{},"income_id":{}}})", json::format_float_plain(row.amount), row.nm_id,
                  row.income_id.value_or(0)),
      created_at, row.seller_id);
}

// `first_row` lends the whole week its dates and seller; the sum and the count come from the
// caller and are not checked against it.
db::NewNotification build_antifraud_notification(const WbAntifraudOrderRow& first_row, double weekly_sum,
                                                 std::uint64_t orders_count, std::string_view created_at) {
  std::string severity = "info";
  double estimated = 0;
  // The higher bound is tested first, otherwise such sums would end as warnings. A week of exactly
  // 100000 is critical with an estimate of 30000.
  if (weekly_sum >= 100000) {
    severity = "critical";
    estimated = 0.3 * weekly_sum;
  } else if (weekly_sum >= 50000) {
    // The estimate stays 0 here, so a week of 50000 is a warning under the ordinary title.
    severity = "warning";
  }
  const std::string& from = first_row.date_from;
  const std::string& to = first_row.date_to;
  // A positive estimate is what selects the critical title, so it must be set wherever that title
  // is wanted.
  std::string title = estimated > 0
                          ? fmt::format(texts::antifraud_critical_title, whole_number_text(estimated), from, to)
                          : fmt::format(texts::antifraud_title, from, to);
  // The dates are the marketplace's texts: escaped, so that the metadata stays JSON.
  return notification(
      "antifraud", std::move(severity), "wb_antifraud_orders", fmt::format("week|{}|{}", from, to), std::move(title),
      fmt::format(texts::antifraud_body, whole_number_text(weekly_sum), orders_count, orders_ending(orders_count)),
      fmt::format(texts::antifraud_route, from),
      fmt::format(R"({{"weekly_sum":{},"orders_count":{},"estimated_penalty":{},"date_from":{},"date_to":{}}})",
                  json::format_float_plain(weekly_sum), orders_count, json::format_float_plain(estimated),
                  json::json_string_literal(from), json::json_string_literal(to)),
      created_at, first_row.seller_id);
}

// Call until it answers nothing. Each call builds one notification and steps past its group, so a
// group is not repeated; after the last one further calls keep answering nothing. All of them
// carry the same `synced_at_` as their creation time.
std::optional<db::NewNotification> AntifraudWeekWalk::next_antifraud_week_notification() {
  if (next_ >= groups_.size()) return std::nullopt;
  const AntifraudWeekGroup& group = groups_[next_++];
  return build_antifraud_notification(group.first_row, group.weekly_sum, group.orders_count, synced_at_);
}

}  // namespace quillon::compliance
