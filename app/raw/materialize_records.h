#pragma once
// What a materialisation run reports: the progress event's payload, the outcome of one class and
// the run's answer. Only written, keys in the order declared.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/raw/table_class.h"
#include "core/json/fwd.h"

namespace quillon::raw {

// The payload of the event `materialize_progress`.
struct MaterializeProgress {
  TableClass current_class = TableClass::financial_reports;
  std::uint64_t class_done_blobs = 0;
  std::uint64_t class_total_blobs = 0;

  static const json::RecordTable& json_table();
};

inline constexpr std::size_t max_class_errors = 10;

struct MaterializeClassStats {
  TableClass table_class = TableClass::financial_reports;  // key "class"
  std::uint64_t blobs_read = 0;
  std::uint64_t blobs_failed = 0;  // missing date, unreadable or not decodable
  std::uint64_t rows_inserted = 0;
  std::uint64_t duration_ms = 0;
  std::vector<std::string> errors;  // in the order they arose, the first max_class_errors only
  bool skipped_empty = false;
  // The seller's days of the class's tables that the run left as they were: those that no stored
  // answer brings, and those of a stored answer that did not read. Supplies count none: none is
  // ever deleted.
  std::uint64_t days_kept_no_answer = 0;
  std::uint64_t days_kept_unread = 0;
  // The days counted in days_kept_unread as runs of consecutive days ("2024-05-10, 2024-05-12 —
  // 2024-05-14"); none, and left out of the record, without any.
  std::optional<std::string> kept_unread_days;
  // The records of the answers written that gave no row for lacking the key it is stored under (a
  // report line without rrd_id, an order without srid, a product or a supply without its id).
  std::uint64_t rows_without_key = 0;

  // Appends `message` while fewer than max_class_errors are kept; the rest are dropped.
  void record(std::string message);

  static const json::RecordTable& json_table();
};

struct MaterializeReport {
  std::vector<MaterializeClassStats> per_class;
  std::uint64_t total_blobs_read = 0;
  std::uint64_t total_rows_inserted = 0;
  std::uint64_t total_errors = 0;  // the sum of blobs_failed; failed deletes and writes show only as texts
  std::uint64_t duration_ms = 0;
  std::optional<std::string> snapshot_id;
  std::optional<std::string> snapshot_error;
  bool normalized_metrics_recomputed = false;
  std::optional<std::pair<std::string, std::string>> normalized_metrics_date_range;
  std::optional<std::string> normalized_metrics_recompute_error;
  std::uint64_t total_days_kept_no_answer = 0;  // the sums over per_class
  std::uint64_t total_days_kept_unread = 0;
  std::uint64_t total_rows_without_key = 0;

  static const json::RecordTable& json_table();
};

}  // namespace quillon::raw
