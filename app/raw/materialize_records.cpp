/*
 * Gives the three reporting records their JSON field tables and limits how many error texts a
 * class keeps. Each table ties a member to the key it is written under, and the order of its lines
 * is the order of the keys. MaterializeReport carries a list of MaterializeClassStats, so a change
 * to the class table also changes the written report.
 */
#include "app/raw/materialize_records.h"

#include "core/json/record.h"

namespace quillon::raw {

const json::RecordTable& MaterializeProgress::json_table() {
  using namespace json::fields;
  // Built on the first call, which C++ makes safe between threads, and kept until the program
  // ends, so the returned reference stays valid.
  static const json::RecordTable table{"MaterializeProgress", {
      field<&MaterializeProgress::current_class>("current_class"),
      field<&MaterializeProgress::class_done_blobs>("class_done_blobs"),
      field<&MaterializeProgress::class_total_blobs>("class_total_blobs"),
  }};
  return table;
}

void MaterializeClassStats::record(std::string message) {
  // With the limit of 10 an eleventh message is dropped without a trace, so errors.size() cannot
  // serve as a count of failures; blobs_failed is a separate counter.
  if (errors.size() < max_class_errors) errors.push_back(std::move(message));
}

const json::RecordTable& MaterializeClassStats::json_table() {
  using namespace json::fields;
  // The key "class" differs from its member because `class` is a reserved word in C++. Only
  // kept_unread_days is marked when_present, which leaves its key out when there is no such day.
  static const json::RecordTable table{"MaterializeClassStats", {
      field<&MaterializeClassStats::table_class>("class"),
      field<&MaterializeClassStats::blobs_read>("blobs_read"),
      field<&MaterializeClassStats::blobs_failed>("blobs_failed"),
      field<&MaterializeClassStats::rows_inserted>("rows_inserted"),
      field<&MaterializeClassStats::duration_ms>("duration_ms"),
      field<&MaterializeClassStats::errors>("errors"),
      field<&MaterializeClassStats::skipped_empty>("skipped_empty"),
      field<&MaterializeClassStats::days_kept_no_answer>("days_kept_no_answer"),
      field<&MaterializeClassStats::days_kept_unread>("days_kept_unread"),
      field<&MaterializeClassStats::kept_unread_days>("kept_unread_days", optional, when_present),
      field<&MaterializeClassStats::rows_without_key>("rows_without_key"),
  }};
  return table;
}

const json::RecordTable& MaterializeReport::json_table() {
  using namespace json::fields;
  // A member added to the struct stays out of the JSON until it gets a line here. Renaming a
  // member does not rename its key, since the key is a separate string.
  static const json::RecordTable table{"MaterializeReport", {
      field<&MaterializeReport::per_class>("per_class"),
      field<&MaterializeReport::total_blobs_read>("total_blobs_read"),
      field<&MaterializeReport::total_rows_inserted>("total_rows_inserted"),
      field<&MaterializeReport::total_errors>("total_errors"),
      field<&MaterializeReport::duration_ms>("duration_ms"),
      field<&MaterializeReport::snapshot_id>("snapshot_id", optional),
      field<&MaterializeReport::snapshot_error>("snapshot_error", optional),
      field<&MaterializeReport::normalized_metrics_recomputed>("normalized_metrics_recomputed"),
      field<&MaterializeReport::normalized_metrics_date_range>("normalized_metrics_date_range", optional),
      field<&MaterializeReport::normalized_metrics_recompute_error>("normalized_metrics_recompute_error", optional),
      field<&MaterializeReport::total_days_kept_no_answer>("total_days_kept_no_answer"),
      field<&MaterializeReport::total_days_kept_unread>("total_days_kept_unread"),
      field<&MaterializeReport::total_rows_without_key>("total_rows_without_key"),
  }};
  return table;
}

}  // namespace quillon::raw
